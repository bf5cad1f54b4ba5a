#!/usr/bin/env python3
"""Turns hangets_bench console output into the Markdown tables of bench/RESULTS.md.

    build/bench/hangets_bench > out.txt
    bench/table.py out.txt                 # one run
    bench/table.py before.txt after.txt    # two runs side by side ("before → after")
"""
import re
import sys

SCREENS = ["main menu", "level selection", "level 30", "pause over level 30", "options over level 30",
           "failed over level 30", "complete over level 30", "complete over level 1",
           "level 30 after the main menu and the level selection"]
GL_SCREENS = ["main menu", "level selection", "level 30", "pause over level 30", "complete over level 30"]


def read(path):
    """Each benchmark's row; with --benchmark_repetitions its mean (the median, spread and
    variation rows would otherwise overwrite it, their counters all zero)."""
    out = {}
    for line in open(path, encoding="utf-8"):
        m = re.match(r"(BM_\S+)\s+([\d.]+) (\w+)\s+([\d.]+) \w+\s+\d+\s*(.*)", line)
        if not m:
            continue
        name = m.group(1)
        aggregate = re.search(r"_(mean|median|stddev|cv)$", name)
        if aggregate and aggregate.group(1) != "mean":
            continue
        if aggregate:
            name = name[: aggregate.start()]
        name = re.split(r"/(?:min_time|iterations|repeats)", name)[0]
        counters = {k: float(v) for k, v in re.findall(r"(\w+)=([\d.]+)", m.group(5))}
        out[name] = (float(m.group(2)), m.group(3), float(m.group(4)), counters)
    return out


def cell(runs, name, key, fmt):
    values = []
    for run in runs:
        row = run.get(name)
        if row is None or (key not in row[3] and key not in ("time", "cpu")):
            values.append("–")
        elif key == "time":
            values.append(fmt.format(row[0]))
        elif key == "cpu":
            values.append(fmt.format(row[2]))
        else:
            values.append(fmt.format(row[3][key]))
    return " → ".join(values)


def table(runs, title, names, labels, columns):
    print(f"| {title} | " + " | ".join(c[0] for c in columns) + " |")
    print("|---" * (len(columns) + 1) + "|")
    for name, label in zip(names, labels):
        if not any(name in run for run in runs):
            continue
        print(f"| {label} | " + " | ".join(cell(runs, name, key, fmt) for _, key, fmt in columns) + " |")
    print()


def main(paths):
    runs = [read(p) for p in paths]
    table(runs, "level", [f"BM_LevelUpdate/{i}" for i in range(30)], [str(i + 1) for i in range(30)],
          [("draw calls", "draw_calls", "{:.0f}"), ("binds", "binds", "{:.0f}"), ("quads", "quads", "{:.0f}"),
           ("update / bare step", "update_per_step", "{:.3f}"), ("textures MiB", "tex_MiB", "{:.1f}")])
    table(runs, "screen (headless)", [f"BM_Screen/screen:{i}" for i in range(len(SCREENS))], SCREENS,
          [("draw calls", "draw_calls", "{:.0f}"), ("binds", "binds", "{:.0f}"), ("quads", "quads", "{:.0f}"),
           ("textures MiB", "tex_MiB", "{:.1f}")])
    table(runs, "screen (GL)", [f"BM_GlScreen/screen:{i}" for i in range(len(GL_SCREENS))], GL_SCREENS,
          [("draw calls", "draw_calls", "{:.0f}"), ("binds", "binds", "{:.0f}"), ("uploads", "uploads", "{:.0f}"),
           ("textures MiB", "tex_MiB", "{:.1f}")])
    table(runs, "run", ["BM_StartUp/level:0", "BM_StartUp/level:30", "BM_SolverCheckAll", "BM_GlWindowOpens"],
          ["start to the first menu frame (GL)", "start to the first frame of --level 30 (GL)",
           "level_solver --all --check tests/data/plans", "frame that opens a window over level 30 (GL)"],
          [("wall ms", "time", "{:.0f}"), ("CPU ms (this thread)", "cpu", "{:.2f}"), ("peak RSS MiB", "peak_MiB", "{:.0f}")])


if __name__ == "__main__":
    main(sys.argv[1:])
