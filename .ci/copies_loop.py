#!/usr/bin/env python3
"""Copies loop: four copies of the game started together on one data folder, ROUNDS times.
Each saves at start-up and then many times more (sound toggles on the main menu). The
stored progress is set to level 10 first; no copy may ever start below it, no copy may
report a damaged store, and the store must be whole and at level 10 after every round.

    .ci/copies_loop.py BINARY [ROUNDS] [COPIES]
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

BINARY = sys.argv[1]
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 30
COPIES = int(sys.argv[3]) if len(sys.argv) > 3 else 4
TARGET = 10  # the stored progress: levels 1 to 10 open


def run(args, **kw):
    return subprocess.run([BINARY, "--headless"] + args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=120, **kw)


def main():
    tmp = tempfile.mkdtemp(prefix="hangets-copies-")
    data = os.path.join(tmp, "data")
    unlock = os.path.join(tmp, "unlock.txt")
    toggles = os.path.join(tmp, "toggles.txt")
    with open(unlock, "w") as f:  # from level 3 to level 10 on the level selection
        f.write("5 down 640 144\n6 up 640 144\n")
        f.writelines(f"{40 + 6 * i} down 992 86\n{40 + 6 * i} up 992 86\n" for i in range(TARGET - 3))
    with open(toggles, "w") as f:
        f.writelines(f"{2 + 2 * i} down 1208 58\n{2 + 2 * i} up 1208 58\n" for i in range(60))
    state = os.path.join(tmp, "setup.json")
    setup = run(["--frames", "120", "--data-dir", data, "--script", unlock, "--dump-state", state])
    with open(state) as f:
        start = json.load(f)["lastUnlockedLevel"]
    if setup.returncode != 0 or start != TARGET:
        print(f"copies loop: setting the progress to {TARGET} gave {start}: {setup.stdout.decode()}")
        return 1

    starts, problems, saves = 0, [], 0
    for round_no in range(1, ROUNDS + 1):
        games = []
        for c in range(COPIES):
            dump = os.path.join(tmp, f"copy{c}.json")
            # Half the copies toggle sound all through their run, half only save at start-up.
            args = [BINARY, "--headless", "--frames", "130", "--data-dir", data, "--dump-state", dump]
            if c % 2 == 0:
                args += ["--script", toggles]
                saves += 60
            saves += 1
            games.append((dump, subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)))
        for dump, game in games:
            out = game.communicate(timeout=120)[0].decode(errors="replace")
            starts += 1
            if game.returncode != 0 or "damaged" in out or "cannot" in out:
                problems.append(f"round {round_no}: a copy exited {game.returncode}: {out.strip()}")
                if not os.path.exists(dump):
                    continue
            with open(dump) as f:
                level = json.load(f)["lastUnlockedLevel"]
            if level < TARGET:
                problems.append(f"round {round_no}: a copy started at level {level}, below the stored {TARGET}")
        check = run(["--frames", "1", "--data-dir", data, "--dump-state", state])
        with open(state) as f:
            after = json.load(f)["lastUnlockedLevel"]
        if check.returncode != 0 or "damaged" in check.stdout.decode() or after != TARGET:
            problems.append(f"round {round_no}: the store after the round: level {after}, {check.stdout.decode()}")
    below = sum("below" in p for p in problems)
    print(f"copies loop: {ROUNDS} rounds of {COPIES} copies on one folder, {starts} starts, about {saves} "
          f"saves; starts below level {TARGET}: {below}; copies that reported a failed save or a damaged "
          f"store, or stores not whole at level {TARGET} after a round: {len(problems) - below}")
    for p in problems[:5]:
        print("copies loop:", p)
    shutil.rmtree(tmp, ignore_errors=True)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
