#!/usr/bin/env python3
"""Monkey soak: random touches, drags and keys over the menus and every level, played by
the game built with AddressSanitizer and UndefinedBehaviorSanitizer. Stops by itself after
the given seconds; any non-zero exit or sanitizer report fails it.

    .ci/monkey_soak.py BINARY [SECONDS] [WORKERS]
"""
import os
import random
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

BINARY = sys.argv[1]
SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 180
WORKERS = int(sys.argv[3]) if len(sys.argv) > 3 else 4
W, H = 1280, 720
FRAMES = 900
LEVELS = 30
# Where the buttons are at 1280x720 (menu play, sound, music; level grid; back; unlock;
# HUD corner), so that the random input reaches every screen and window, not just the sky.
HOT_SPOTS = [(640, 144), (1208, 58), (1118, 58), (96, 86), (992, 86), (1200, 680), (1050, 680),
             (640, 360), (520, 300), (760, 300)]


def random_script(rng):
    lines, frame = [], rng.randrange(1, 20)
    while frame < FRAMES - 5:
        kind = rng.random()
        if kind < 0.08:
            lines.append(f"{frame} key {rng.choice(['back', 'enter', 'space'])}")
        else:
            if kind < 0.5:
                x, y = rng.choice(HOT_SPOTS)
            else:
                x, y = rng.uniform(-20, W + 20), rng.uniform(-20, H + 20)
            finger = rng.choice([0, 0, 0, 1])
            lines.append(f"{frame} down {x:.1f} {y:.1f} {finger}")
            for _ in range(rng.randrange(0, 6)):
                frame += rng.randrange(1, 8)
                x, y = x + rng.uniform(-200, 200), y + rng.uniform(-150, 150)
                lines.append(f"{frame} move {x:.1f} {y:.1f} {finger}")
            frame += rng.randrange(0, 20)
            lines.append(f"{frame} {rng.choice(['up', 'up', 'up', 'cancel'])} {x:.1f} {y:.1f} {finger}")
        frame += rng.randrange(1, 40)
    return "\n".join(lines) + "\n"


def one_run(index, deadline):
    # The first round covers every screen whatever the time: a slow machine runs fewer
    # rounds, never fewer screens.
    if time.monotonic() > deadline and index > LEVELS:
        return None
    rng = random.Random(index * 7919 + 17)
    level = index % (LEVELS + 1)  # 0: the main menu
    with tempfile.TemporaryDirectory(prefix="hangets-monkey-") as tmp:
        script = os.path.join(tmp, "input.txt")
        with open(script, "w") as f:
            f.write(random_script(rng))
        args = [BINARY, "--headless", "--frames", str(FRAMES), "--seed", str(index), "--data-dir",
                os.path.join(tmp, "data"), "--script", script]
        if level:
            args += ["--level", str(level)]
        run = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
        out = run.stdout.decode(errors="replace")
        bad = run.returncode != 0 or "Sanitizer" in out or "runtime error" in out
        if bad:
            keep = os.path.join(tempfile.gettempdir(), f"hangets-monkey-failure-{index}.txt")
            with open(script) as src, open(keep, "w") as dst:
                dst.write(src.read())
            return (index, level, False, f"exit {run.returncode}; input kept as {keep}\n{out[-3000:]}")
        return (index, level, True, "")


def main():
    deadline = time.monotonic() + SECONDS
    runs, failures, seen = 0, [], set()
    index = 0
    with ThreadPoolExecutor(WORKERS) as pool:
        while (time.monotonic() < deadline or index <= LEVELS) and len(failures) < 3:
            batch = [pool.submit(one_run, index + k, deadline) for k in range(WORKERS * 2)]
            index += len(batch)
            for f in batch:
                result = f.result()
                if result is None:
                    continue
                runs += 1
                seen.add(result[1])
                if not result[2]:
                    failures.append(result)
    print(f"monkey soak: {runs} runs of {FRAMES} frames ({runs * FRAMES} frames) in {SECONDS:.0f} s, "
          f"screens covered: main menu {'yes' if 0 in seen else 'no'}, levels {len(seen - {0})} of {LEVELS}, "
          f"failures {len(failures)}")
    for index, level, _, text in failures:
        print(f"monkey soak: run {index} (level {level or 'menu'}) failed: {text}")
    return 1 if failures or len(seen) < LEVELS + 1 else 0


if __name__ == "__main__":
    sys.exit(main())
