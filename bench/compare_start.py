#!/usr/bin/env python3
"""Start-up of two builds of the game, run alternately so both see the same machine load.

    bench/compare_start.py OLD/hangets NEW/hangets [rounds]

Each round starts every binary on the main menu and on level 30 with GL (SDL's offscreen
driver without a display) and headless, each for one frame; prints the median and the
best wall time and the peak resident memory of each.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

CASES = {
    "menu, GL": ["--frames", "1"],
    "--level 30, GL": ["--frames", "1", "--level", "30"],
    "menu, headless": ["--headless", "--frames", "1"],
}


def main():
    binaries = sys.argv[1:3]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    if not os.environ.get("DISPLAY"):
        os.environ.setdefault("SDL_VIDEODRIVER", "offscreen")
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
    # builds that are not development builds find this tree's assets this way
    os.environ.setdefault("HANGETS_ASSETS", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets"))
    results = {}
    with tempfile.TemporaryDirectory() as data:
        for _ in range(rounds):
            for case, args in CASES.items():
                for exe in binaries:
                    start = time.perf_counter()
                    p = subprocess.Popen([exe] + args + ["--data-dir", data], stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
                    _, status, usage = os.wait4(p.pid, 0)
                    if status != 0:
                        sys.exit(f"{exe} {' '.join(args)} failed")
                    results.setdefault((case, exe), []).append((time.perf_counter() - start, usage.ru_maxrss / 1024))
    print("| start | " + " | ".join(binaries) + " |")
    print("|---" * (len(binaries) + 1) + "|")
    for case in CASES:
        cells = []
        for exe in binaries:
            runs = results[(case, exe)]
            cells.append(f"{statistics.median(r[0] for r in runs) * 1000:.0f} ms (best {min(r[0] for r in runs) * 1000:.0f}),"
                         f" {max(r[1] for r in runs):.0f} MiB")
        print(f"| {case} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
