#!/usr/bin/env python3
"""Copies loop: four copies of the game started together on one data folder.

Settings rounds (ROUNDS): each copy saves at start-up and half of them many times more
(sound toggles on the main menu). The stored progress is set to level 10 first; no copy may
ever start below it, no copy may report a damaged store or a failed save, and the store must
be whole and at level 10 after every round.

Progress rounds (PROGRESS_ROUNDS): the copies change progress and settings at the same time:
each toggles the sound, then opens the next level a few times on the level selection, at
moments of its own; every other round one copy wins level 1 instead and records its score.
After every round the stored progress must be at least what it was and at least what every
copy ended with, and the stored best score of level 1 at least the score won: no progress is
ever lost.

    .ci/copies_loop.py BINARY [ROUNDS] [COPIES] [PROGRESS_ROUNDS]
"""
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

BINARY = sys.argv[1]
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 30
COPIES = int(sys.argv[3]) if len(sys.argv) > 3 else 4
PROGRESS_ROUNDS = int(sys.argv[4]) if len(sys.argv) > 4 else ROUNDS
TARGET = 10  # the stored progress: levels 1 to 10 open
REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
SOUND, PLAY, UNLOCK = "1208 58", "640 144", "992 86"  # on a 1280x720 window


def run(args, **kw):
    return subprocess.run([BINARY, "--headless"] + args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=120, **kw)


def taps(frames, at):
    return "".join(f"{f} down {at}\n{f} up {at}\n" for f in frames)


def level1_win():
    """Level 1's stored plan as touches (as the browser test makes them): one shot wins it."""
    def height(name):
        with open(os.path.join(REPO, "assets", name), "rb") as f:
            return struct.unpack(">I", f.read()[20:24])[0]
    probe = os.path.join(tempfile.mkdtemp(prefix="hangets-probe-"), "probe.json")
    run(["--level", "1", "--frames", "2", "--dump-state", probe, "--data-dir", os.path.dirname(probe)])
    with open(probe) as f:
        launcher = json.load(f)["launcher"]
    shutil.rmtree(os.path.dirname(probe), ignore_errors=True)
    ends = height("a_1.png") + height("a_3.png")
    lines = []
    with open(os.path.join(REPO, "tests", "data", "plans", "level_01.plan")) as f:
        for line in f:
            words = line.split("#")[0].split()
            if len(words) != 3:
                continue
            frame, angle, drag = int(words[0]), float(words[1]), float(words[2])
            length = min(1, max(0.3, (drag - ends) / 144)) * 720 * 0.3 + ends
            x = launcher[0] + length * math.cos(math.radians(angle))
            y = launcher[1] + length * math.sin(math.radians(angle))
            lines.append(f"{frame} down {x:.2f} {y:.2f}\n{frame} up {x:.2f} {y:.2f}\n")
    return "".join(lines)


def stored(data, state):
    """(progress, best score of level 1 or -1, problem) as a fresh start finds them."""
    check = run(["--frames", "1", "--data-dir", data, "--dump-state", state])
    out = check.stdout.decode(errors="replace")
    with open(state) as f:
        level = json.load(f)["lastUnlockedLevel"]
    best = -1
    with open(os.path.join(data, "store.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("i bestScore1 "):
                best = int(line.split()[2])
    problem = "" if check.returncode == 0 and "damaged" not in out else f"the check run: {out.strip()}"
    return level, best, problem


def set_up(tmp, data, state):
    unlock = os.path.join(tmp, "unlock.txt")
    with open(unlock, "w") as f:  # from level 3 to level 10 on the level selection
        f.write("5 down 640 144\n6 up 640 144\n")
        f.write(taps([40 + 6 * i for i in range(TARGET - 3)], UNLOCK))
    setup = run(["--frames", "120", "--data-dir", data, "--script", unlock, "--dump-state", state])
    with open(state) as f:
        start = json.load(f)["lastUnlockedLevel"]
    if setup.returncode != 0 or start != TARGET:
        print(f"copies loop: setting the progress to {TARGET} gave {start}: {setup.stdout.decode()}")
        return False
    return True


def finish(game, dump):
    """(exit problem or "", the copy's final state or None)."""
    out = game.communicate(timeout=120)[0].decode(errors="replace")
    problem = ""
    if game.returncode != 0 or "damaged" in out or "cannot" in out or "Sanitizer" in out:
        problem = f"a copy exited {game.returncode}: {out.strip()}"
    if not os.path.exists(dump):
        return problem or "a copy wrote no state", None
    with open(dump) as f:
        return problem, json.load(f)


def main():
    tmp = tempfile.mkdtemp(prefix="hangets-copies-")
    data = os.path.join(tmp, "data")
    state = os.path.join(tmp, "state.json")
    toggles = os.path.join(tmp, "toggles.txt")
    with open(toggles, "w") as f:
        f.write(taps([2 + 2 * i for i in range(60)], SOUND))
    if not set_up(tmp, data, state):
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
            starts += 1
            problem, final = finish(game, dump)
            if problem:
                problems.append(f"round {round_no}: {problem}")
            if final and final["lastUnlockedLevel"] < TARGET:
                problems.append(f"round {round_no}: a copy started at level {final['lastUnlockedLevel']}, "
                                f"below the stored {TARGET}")
        after, _, problem = stored(data, state)
        if problem or after != TARGET:
            problems.append(f"round {round_no}: the store after the round: level {after}, {problem}")
    below = sum("below" in p for p in problems)
    print(f"copies loop: {ROUNDS} rounds of {COPIES} copies on one folder, {starts} starts, about {saves} "
          f"saves; starts below level {TARGET}: {below}; copies that reported a failed save or a damaged "
          f"store, or stores not whole at level {TARGET} after a round: {len(problems) - below}")

    win = os.path.join(tmp, "win.txt")
    with open(win, "w") as f:
        f.write(level1_win())
    lost, unlocks, wins, resets, highest, progress_problems = 0, 0, 0, 0, 0, []
    level, best, _ = stored(data, state)
    for round_no in range(1, PROGRESS_ROUNDS + 1):
        if level > 30 - 3 * COPIES:  # room for every copy's unlocks
            shutil.rmtree(data)
            if not set_up(tmp, data, state):
                return 1
            level, best, _ = stored(data, state)
            resets += 1
        games = []
        winner = COPIES - 1 if round_no % 2 == 0 else -1
        for c in range(COPIES):
            dump = os.path.join(tmp, f"progress{c}.json")
            args = [BINARY, "--headless", "--data-dir", data, "--dump-state", dump]
            if c == winner:
                args += ["--level", "1", "--seed", str(round_no), "--frames", "260", "--script", win]
            else:
                presses = 1 + (c + round_no) % 3
                unlocks += presses
                script = os.path.join(tmp, f"progress{c}.txt")
                with open(script, "w") as f:
                    play = 8 + 2 * (c + 1) + 3 * c
                    f.write(taps([2 + 2 * i + c for i in range(c + 1)], SOUND) + taps([play], PLAY) +
                            taps([play + 10 + 5 * i + (round_no + c) % 4 for i in range(presses)], UNLOCK))
                args += ["--frames", "60", "--script", script]
            games.append(subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT))
        finals = []
        for c, game in enumerate(games):
            problem, final = finish(game, os.path.join(tmp, f"progress{c}.json"))
            if problem:
                progress_problems.append(f"progress round {round_no}: {problem}")
            if final:
                finals.append(final)
                if c == winner and final.get("window") == "complete":
                    wins += 1
                    best = max(best, final["score"])
        after, after_best, problem = stored(data, state)
        ends = [f["lastUnlockedLevel"] for f in finals]
        if problem:
            progress_problems.append(f"progress round {round_no}: {problem}")
        if after < max([level] + ends) or after_best < best:
            lost += 1
            progress_problems.append(f"progress round {round_no}: stored level {after} (was {level}, the copies "
                                     f"ended at {ends}), stored best score of level 1 {after_best} (won {best})")
        level, best = after, max(best, after_best)
        highest = max(highest, level)
    print(f"copies loop: {PROGRESS_ROUNDS} progress rounds of {COPIES} copies changing progress and settings at "
          f"once, {unlocks} levels opened, {wins} wins of level 1 recorded, {resets} resets, highest level "
          f"{highest}; rounds that lost progress or a best score: {lost}; copies that reported a failed save or "
          f"a damaged store: {len(progress_problems) - lost}")
    problems += progress_problems
    for p in problems[:5]:
        print("copies loop:", p)
    shutil.rmtree(tmp, ignore_errors=True)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
