#!/usr/bin/env python3
"""Kill loop: the game saves its store hundreds of times a run (sound toggles on the main
menu, then unlocking levels one by one on the level selection) and is killed with SIGKILL
at a random moment, ROUNDS times; every other kill lands in the unlocking, a short end of
a run after the start-up and the sound toggles. After every kill a fresh start must find
the store whole (no "damaged" report, no leftover temporary file) and the progress no
lower than before.

    .ci/kill_loop.py BINARY [ROUNDS]
"""
import glob
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

BINARY = sys.argv[1]
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 100
LEVELS = 30
STALE_AGE = 60  # seconds: the store's own rule for a temporary file nobody is writing


def saving_script():
    lines, frame = [], 5
    for _ in range(150):  # sound button on the main menu: each press saves the store
        lines += [f"{frame} down 1208 58", f"{frame} up 1208 58"]
        frame += 2
    lines += [f"{frame} down 640 144", f"{frame + 1} up 640 144"]  # play: the level selection
    frame += 30
    unlocking = frame
    for _ in range(LEVELS):  # "unlock the next level": each press saves the progress
        lines += [f"{frame} down 992 86", f"{frame} up 992 86"]
        frame += 6
    return "\n".join(lines) + "\n", unlocking, frame + 10


def check(data, state):
    """Starts the game once as a player would; returns (progress, problem or "")."""
    run = subprocess.run([BINARY, "--headless", "--frames", "1", "--data-dir", data, "--dump-state", state],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    out = run.stdout.decode(errors="replace")
    if run.returncode != 0:
        return 0, f"check run exited {run.returncode}: {out}"
    for word in ("damaged", "cannot", "Sanitizer", "runtime error"):
        if word in out:
            return 0, f"check run said: {out}"
    # A killed save leaves its temporary file; the next save removes it once it is old enough
    # never to be another copy's save in progress.
    now = time.time()
    stale = [p for p in glob.glob(os.path.join(data, "store.txt.tmp*")) if now - os.path.getmtime(p) > STALE_AGE + 5]
    if stale:
        return 0, f"stale temporary files left after a save: {stale}"
    with open(state) as f:
        return json.load(f)["lastUnlockedLevel"], ""


def main():
    tmp = tempfile.mkdtemp(prefix="hangets-kill-")
    data, state, script = (os.path.join(tmp, n) for n in ("data", "state.json", "script.txt"))
    text, unlocking, frames = saving_script()
    with open(script, "w") as f:
        f.write(text)
    # How long a whole run takes here, and how long until the unlocking starts, so the kills
    # spread over both: the quickest of a few runs (a busy machine only makes runs longer);
    # the whole run's length is kept up to date by each round.
    def quickest(frame_count):
        best = float("inf")
        for _ in range(3):
            start = time.monotonic()
            subprocess.run([BINARY, "--headless", "--frames", str(frame_count), "--data-dir",
                            os.path.join(tmp, "timing"), "--script", script],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            best = min(best, time.monotonic() - start)
        return best

    length, before_unlocking = quickest(frames), quickest(unlocking)
    rng = random.Random(int(os.environ.get("KILL_LOOP_SEED", "12")))
    progress, _ = check(data, state)
    killed_mid_run = killed_unlocking = resets = finished = mid_save = 0
    highest = progress
    problems = []
    seen_temporaries = set()
    for round_no in range(1, ROUNDS + 1):
        if progress >= LEVELS:  # nothing left to unlock: start over
            shutil.rmtree(data)
            progress, _ = check(data, state)
            resets += 1
        game = subprocess.Popen([BINARY, "--headless", "--frames", str(frames), "--data-dir", data,
                                 "--script", script], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started = time.monotonic()
        earliest = before_unlocking if round_no % 2 == 0 else 0.0
        time.sleep(rng.uniform(min(earliest, length), length * 1.1))
        killed = game.poll() is None
        if killed:
            game.kill()
            killed_mid_run += 1
            game.wait()
        else:
            game.wait()
            finished += 1
            length = min(length, time.monotonic() - started)
        # A new temporary file left behind: the kill landed inside a save.
        temporaries = set(glob.glob(os.path.join(data, "store.txt.tmp-*")))
        if temporaries - seen_temporaries:
            mid_save += 1
        seen_temporaries = temporaries
        after, problem = check(data, state)
        if not problem and after < progress:
            problem = f"progress went back from {progress} to {after}"
        if problem:
            problems.append(f"round {round_no}: {problem}")
            break
        if killed and progress < after < LEVELS:
            killed_unlocking += 1
        progress = after
        highest = max(highest, progress)
    print(f"kill loop: {ROUNDS} rounds, {killed_mid_run} killed mid-run (SIGKILL within {length:.2f} s of start; "
          f"{killed_unlocking} while unlocking levels, {mid_save} inside a save, leaving its temporary file), "
          f"{finished} ended before the kill, {resets} resets at level {LEVELS}, highest level {highest}, "
          f"torn or damaged stores {len(problems)}, progress went back {sum('went back' in p for p in problems)}")
    for p in problems:
        print("kill loop:", p)
    shutil.rmtree(tmp, ignore_errors=True)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
