#!/usr/bin/env python3
"""Runs benchmarks beside their anchors, interleaved, and prints a table of ratios.

Usage: benchmark-ratios.py <kavri-benchmarks> <Anchors.txt> [--rounds N] [--filter REGEX]
                           [--min-time SECONDS]

Each line of the anchors file names a benchmark, its anchor, the goal ratio and optionally the
measure (see the file's head). In every round each pair runs once, each benchmark in a process of
its own (the benchmark first in odd rounds, the anchor first in even ones), so a change in the
machine's load reaches both sides alike. The table gives, per pair, the median ratio and its
spread (lowest and highest) over the rounds, and both sides' median times.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

SUFFIXES = re.compile(r"(/(iterations:\d+|repeats:\d+|real_time|manual_time|process_time|threads:\d+))+$")
UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def read_pairs(path):
    pairs = []
    with open(path) as lines:
        for number, line in enumerate(lines, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) not in (3, 4):
                sys.exit(f"{path}:{number}: expected '<benchmark> <anchor> <goal> [<measure>]'")
            goal = None if fields[2] == "-" else float(fields[2])
            measure = fields[3] if len(fields) == 4 else "real_time"
            pairs.append((fields[0], fields[1], goal, measure, number))
    return pairs


def listed_names(program):
    output = subprocess.run([program, "--benchmark_list_tests"], capture_output=True, text=True, check=True).stdout
    return {SUFFIXES.sub("", name.strip()) for name in output.splitlines() if name.strip()}


def run_one(program, name, measure, min_time):
    """The measure of one benchmark in nanoseconds (or the counter's value); None on failure."""
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as out:
        path = out.name
    try:
        result = subprocess.run(
            [program, "--benchmark_filter=^" + re.escape(name) + "(/|$)", f"--benchmark_min_time={min_time}",
             f"--benchmark_out={path}", "--benchmark_out_format=json"],
            capture_output=True, text=True)
        if result.returncode != 0:
            print(f"{name}: the run failed (exit {result.returncode}): {result.stderr.strip()[-300:]}", file=sys.stderr)
            return None
        with open(path) as results:
            runs = [run for run in json.load(results).get("benchmarks", [])
                    if run.get("run_type", "iteration") == "iteration" and SUFFIXES.sub("", run["name"]) == name]
    except (OSError, ValueError) as error:
        print(f"{name}: no results: {error}", file=sys.stderr)
        return None
    finally:
        os.unlink(path)
    if not runs or runs[0].get("error_occurred"):
        message = runs[0].get("error_message", "") if runs else "nothing ran"
        print(f"{name}: {message}", file=sys.stderr)
        return None
    run = runs[0]
    if measure in ("real_time", "cpu_time"):
        return run[measure] * UNIT_NS.get(run.get("time_unit", "ns"), 1.0)
    if measure not in run:
        print(f"{name}: no counter '{measure}'", file=sys.stderr)
        return None
    return float(run[measure])


def format_value(value, measure):
    if value is None:
        return "-"
    if measure not in ("real_time", "cpu_time"):
        return f"{value:.4g}"
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if value >= scale:
            return f"{value / scale:.3g} {unit}"
    return f"{value:.3g} ns"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("anchors")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--filter", default="")
    parser.add_argument("--min-time", default="0.2")
    arguments = parser.parse_args()
    if arguments.rounds < 1:
        sys.exit("--rounds must be at least 1")

    pairs = read_pairs(arguments.anchors)
    if arguments.filter:
        keep = re.compile(arguments.filter)
        pairs = [pair for pair in pairs if keep.search(pair[0]) or keep.search(pair[1])]
    names = listed_names(arguments.program)
    missing = [(name, number) for pair in pairs for name, number in ((pair[0], pair[4]), (pair[1], pair[4]))
               if name not in names]
    for name, number in missing:
        print(f"{arguments.anchors}:{number}: '{name}' is not built (left out)", file=sys.stderr)
    pairs = [pair for pair in pairs if pair[0] in names and pair[1] in names]

    times = {pair: ([], []) for pair in pairs}
    for round_index in range(arguments.rounds):
        print(f"round {round_index + 1} of {arguments.rounds}", file=sys.stderr)
        for pair in pairs:
            benchmark, anchor, _, measure, _ = pair
            order = [(0, benchmark), (1, anchor)]
            if round_index % 2 == 1:
                order.reverse()
            values = [None, None]
            for side, name in order:
                values[side] = run_one(arguments.program, name, measure, arguments.min_time)
            if values[0] is not None and values[1] is not None and values[1] > 0:
                times[pair][0].append(values[0])
                times[pair][1].append(values[1])

    print(f"| Benchmark | Anchor | Goal | Ratio (median) | Spread | Benchmark | Anchor | Rounds |")
    print(f"|---|---|---|---|---|---|---|---|")
    met = judged = 0
    for pair in pairs:
        benchmark, anchor, goal, measure, _ = pair
        own, theirs = times[pair]
        ratios = [a / b for a, b in zip(own, theirs)]
        goal_text = "-" if goal is None else f"{goal:g}x"
        if not ratios:
            print(f"| {benchmark} | {anchor} | {goal_text} | failed | - | - | - | 0 |")
            continue
        median = statistics.median(ratios)
        if goal is not None:
            judged += 1
            met += median <= goal
        print(f"| {benchmark} | {anchor} | {goal_text} | {median:.2f}x | {min(ratios):.2f}-{max(ratios):.2f}x | "
              f"{format_value(statistics.median(own), measure)} | {format_value(statistics.median(theirs), measure)} | "
              f"{len(ratios)} |")
    print(f"\n{met} of {judged} pairs with a goal meet it (median ratio at most the goal).")


if __name__ == "__main__":
    main()
