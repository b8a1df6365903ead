#!/usr/bin/env bash
# run-benchmarks.sh [--rounds N] [--filter REGEX] [--min-time SECONDS] [--no-build]: builds the
# benchmarks in Release (build/bench), then runs every benchmark of Benchmarks/Anchors.txt beside
# its anchor, interleaved: in each round every pair runs once, the benchmark first in odd rounds
# and the anchor first in even ones, each in a process of its own. Prints one table of ratios
# (benchmark time over anchor time) with their median and spread over the rounds, against the
# pair's goal. --filter keeps the pairs whose benchmark or anchor name it matches (a Python
# regular expression). Figures quoted anywhere come from this table.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KAVRI_BENCHMARK_BUILD:-build/bench}
rounds=5
filter=""
min_time=0.2
do_build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --filter) filter=$2; shift 2 ;;
    --min-time) min_time=$2; shift 2 ;;
    --no-build) do_build=0; shift ;;
    *) echo "run-benchmarks.sh: unknown option '$1'" >&2; exit 2 ;;
  esac
done
if [ "$do_build" = 1 ]; then
  echo "Building the benchmarks in Release ($build)" >&2
  bash scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=Release -DKAVRI_BUILD_BENCHMARKS=ON --target kavri-benchmarks \
    >"$build.log" 2>&1 || { tail -n 40 "$build.log" >&2; exit 1; }
fi
exec python3 scripts/benchmark-ratios.py "$build/Benchmarks/kavri-benchmarks" Benchmarks/Anchors.txt \
  --rounds "$rounds" --filter "$filter" --min-time "$min_time"
