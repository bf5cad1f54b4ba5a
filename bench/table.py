#!/usr/bin/env python3
"""Turns hangets_bench output (console format) into the Markdown tables of bench/RESULTS.md.

    build/bench/hangets_bench --benchmark_filter='BM_LevelUpdate|BM_Screen|BM_StartUp|BM_Solver' > out.txt
    bench/table.py out.txt
"""
import re
import sys

SCREENS = ["main menu", "level selection", "level 30", "pause over level 30", "options over level 30",
           "failed over level 30", "complete over level 30", "complete over level 1"]


def rows(path):
    for line in open(path, encoding="utf-8"):
        m = re.match(r"(BM_\S+)\s+([\d.]+) (\w+)\s+[\d.]+ \w+\s+\d+\s*(.*)", line)
        if not m:
            continue
        counters = dict(re.findall(r"(\w+)=([\d.]+)", m.group(4)))
        yield m.group(1), float(m.group(2)), m.group(3), {k: float(v) for k, v in counters.items()}


def main(path):
    levels, screens, other = [], [], []
    for name, time, unit, c in rows(path):
        if name.startswith("BM_LevelUpdate/"):
            n = int(name.split("/")[1]) + 1
            levels.append((n, c))
        elif name.startswith("BM_Screen/"):
            screens.append((SCREENS[int(name.split(":")[1].split("/")[0])], c))
        elif name.startswith("BM_StartUp") or name.startswith("BM_Solver"):
            other.append((name.split("/iterations")[0], time, unit, c))
    print("| level | draw calls | binds | quads | update / bare step | textures MiB |")
    print("|---|---|---|---|---|---|")
    for n, c in levels:
        print(f"| {n} | {c['draw_calls']:.0f} | {c['binds']:.0f} | {c['quads']:.0f} | {c['update_per_step']:.3f} | {c['tex_MiB']:.1f} |")
    print()
    print("| screen | draw calls | binds | quads | textures MiB |")
    print("|---|---|---|---|---|")
    for s, c in screens:
        print(f"| {s} | {c['draw_calls']:.0f} | {c['binds']:.0f} | {c['quads']:.0f} | {c['tex_MiB']:.1f} |")
    print()
    print("| run | wall | peak RSS |")
    print("|---|---|---|")
    for name, time, unit, c in other:
        peak = f"{c['peak_MiB']:.0f} MiB" if "peak_MiB" in c else ""
        print(f"| {name} | {time:.0f} {unit} | {peak} |")


if __name__ == "__main__":
    main(sys.argv[1])
