#!/usr/bin/env bash
# The player's start-up against a bare embedding of the same runtime, both whole processes, run
# in alternation so that the machine's load falls on both alike:
#   player  the sample game in batch mode until its first frame is done (-measure-frames 1 0
#           quits after it; the quit is counted too);
#   bare    MonoBareEmbedding starting the runtime and loading the sample's assemblies from the
#           same data folder, then quitting.
# Prints each round, then the medians of wall time, processor time and peak memory, and the
# player's ratios (goals: 2x wall, 2x processor, 1.5x memory).
# Usage: Benchmarks/PlayerStartup/run.sh [build folder (default build/bench)] [rounds (default 10)]
# The build needs -DKAVRI_BUILD_BENCHMARKS=ON and -DKAVRI_BUILD_TESTS=ON (MonoBareEmbedding).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/bench}
rounds=${2:-10}
for program in Platform/Windows/kavri-player Tools/GameBuilder/kavri-game-builder Benchmarks/MonoBareEmbedding; do
  if [ ! -x "$build/$program" ]; then
    echo "run.sh: $build/$program is not built" >&2
    exit 1
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/Platform/Windows/kavri-player" "$work/Orbit"
"$build/Tools/GameBuilder/kavri-game-builder" Samples/Orbit/game.json "$work/Orbit_Data" >/dev/null
assemblies=()
for dll in "$work/Orbit_Data/Managed/"*.dll; do assemblies+=("$(basename "$dll")"); done
export XDG_CONFIG_HOME=$work/config

# measure <name> <command...>: one run; appends "wall-ms cpu-ms peak-MB" to <work>/<name>. The
# processor time is the child's own (wait4), to the microsecond: /usr/bin/time prints it in 10 ms
# steps, and the bare embedding's few milliseconds read as 0.
measure() {
  local name=$1
  shift
  python3 - "$@" <<'PY' | tee -a "$work/$name"
import os, subprocess, sys, time
start = time.monotonic()
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
wall = time.monotonic() - start
print(f"{wall * 1000:.1f} {(usage.ru_utime + usage.ru_stime) * 1000:.1f} {usage.ru_maxrss / 1024:.1f}")
PY
}
for ((round = 1; round <= rounds; ++round)); do
  printf 'round %d player ' "$round"
  measure player "$work/Orbit" -batchmode -nolog -measure-frames 1 0
  printf 'round %d bare   ' "$round"
  measure bare "$build/Benchmarks/MonoBareEmbedding" "$work/Orbit_Data" "${assemblies[@]}"
done

# The median of column <n> of <work>/<name>.
median() { sort -n -k"$2" "$work/$1" | awk -v n="$2" '{ v[NR] = $n } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for column in 1 2 3; do
  label=$(echo "wall-ms cpu-ms peak-MB" | cut -d' ' -f"$column")
  player=$(median player "$column")
  bare=$(median bare "$column")
  awk -v l="$label" -v p="$player" -v b="$bare" 'BEGIN { if (b > 0) r = sprintf("%.2fx", p / b); else r = "(bare is 0)"; printf "%-8s player %8.1f  bare %8.1f  ratio %s\n", l, p, b, r }'
done
