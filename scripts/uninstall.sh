#!/usr/bin/env bash
# Removes what `cmake --install` put in place, as listed in BUILD_DIR/install_manifest.txt,
# and then every folder that removing it left empty, up to the install prefix (the folder
# that holds everything listed). Folders that hold anything else stay, and so does the
# prefix itself. Run it with sudo for a system prefix.
#   scripts/uninstall.sh [BUILD_DIR]      (default: build-release)
set -euo pipefail
build=${1:-build-release}
manifest=$build/install_manifest.txt
[ -f "$manifest" ] || { echo "uninstall: no $manifest (run cmake --install first)" >&2; exit 2; }

mapfile -t files < <(grep -v '^$' "$manifest")
[ ${#files[@]} -gt 0 ] || { echo "uninstall: $manifest lists nothing"; exit 0; }

# The prefix: the longest folder that holds every file listed.
prefix=$(dirname "${files[0]}")
for f in "${files[@]}"; do
  while [ "$prefix" != / ] && [[ "$f" != "$prefix"/* ]]; do prefix=$(dirname "$prefix"); done
done

removed=0
for f in "${files[@]}"; do
  if [ -e "$f" ] || [ -L "$f" ]; then rm -f -- "$f" && removed=$((removed + 1)); fi
done
folders=0
for f in "${files[@]}"; do
  d=$(dirname "$f")
  while [ "$d" != "$prefix" ] && [[ "$d" == "$prefix"/* ]] && rmdir -- "$d" 2>/dev/null; do
    folders=$((folders + 1))
    d=$(dirname "$d")
  done
done
echo "uninstall: removed $removed files and $folders emptied folders under $prefix"
