/*
 * Finds the assets folder by testing candidate folders for a marker file, and words the message
 * for the player when none holds it. findAssets passes its candidates through normalised to
 * tryFolder, which records each one whether or not it matches, so describeNotFound can list
 * exactly the places tried.
 */
#include "AssetSearch.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The path is tidied as text, without following symlinks: /opt/game/bin/../share/hangets/assets
// becomes /opt/game/share/hangets/assets. Trailing slashes go, but a lone / stays.
std::string normalised(const fs::path& dir) {
    std::error_code ec;
    fs::path p = dir.is_relative() ? fs::absolute(dir, ec) : dir;
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// stat follows symlinks, so a link to a regular file counts as the marker, while a directory of
// that name does not.
bool holdsMarker(const std::string& dir, const std::string& marker) {
    struct stat st;
    return ::stat((dir + "/" + marker).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool tryFolder(const std::string& dir, const AssetSearch& search, AssetLocation* out) {
    out->searched.push_back(dir);
    if (!holdsMarker(dir, search.marker)) return false;
    out->found = true;
    out->assets = dir;
    return true;
}

}  // namespace

AssetLocation findAssets(const AssetSearch& search) {
    AssetLocation location;
    const std::string& given = !search.option.empty() ? search.option : search.environment;
    if (!given.empty()) {
        const std::string dir = normalised(given);
        if (!tryFolder(dir, search, &location)) tryFolder(normalised(fs::path(dir) / "assets"), search, &location);
        return location;
    }
    const fs::path exe(search.exeDir);
    if (tryFolder(normalised(exe / "assets"), search, &location)) return location;
    if (tryFolder(normalised(exe / search.dataDirFromExe / "assets"), search, &location)) return location;
    if (!search.devDir.empty()) tryFolder(normalised(fs::path(search.devDir) / "assets"), search, &location);
    return location;
}

std::string describeNotFound(const AssetSearch& search, const AssetLocation& location) {
    std::string text = "no game assets found (looked for " + search.marker + " in: ";
    for (size_t i = 0; i < location.searched.size(); ++i) text += (i ? ", " : "") + location.searched[i];
    text += ")";
    if (!search.option.empty())
        text += "; --assets names the folder that holds the pictures, fonts and sounds";
    else if (!search.environment.empty())
        text += "; HANGETS_ASSETS names the folder that holds the pictures, fonts and sounds";
    else
        text += "; reinstall the game or name the folder with --assets DIR";
    return text;
}

std::string executableDir(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // A relative argv[0] is resolved against the current directory, so this fallback gives the
    // right folder only if the directory has not changed since the start.
    if (ec) exe = fs::absolute(argv0 ? argv0 : "", ec);
    return normalised(exe.parent_path());
}
