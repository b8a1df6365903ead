#!/usr/bin/env bash
# Tests of scripts/build-progress.sh: a build of any size prints at most one line per tenth of
# its steps, failed steps and an up-to-date build are shown, and the log keeps every line.
set -uo pipefail
filter="$(dirname "$0")/../build-progress.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

# check <name> <input> <expected output>
check() {
  local got
  got=$(printf '%s' "$2" | bash "$filter" "$work/log")
  if [ "$got" != "$3" ]; then
    echo "FAIL $1"
    echo "  expected:"; printf '%s\n' "$3" | sed 's/^/    /'
    echo "  got:"; printf '%s\n' "$got" | sed 's/^/    /'
    failures=$((failures + 1))
  elif [ "$(cat "$work/log")" != "$(printf '%s' "$2")" ]; then
    echo "FAIL $1: the log does not hold the whole output"
    failures=$((failures + 1))
  else
    echo "ok   $1"
    passes=$((passes + 1))
  fi
}

steps() { # steps <total> [first]: Ninja's lines for steps first..total
  local i
  for ((i = ${2:-1}; i <= $1; i++)); do echo "[$i/$1] Building CXX object Thing$i.cpp.o"; done
}

check "twenty steps print every tenth" "$(steps 20)
" "  build: 1 of 20 steps (5%)
  build: 2 of 20 steps (10%)
  build: 4 of 20 steps (20%)
  build: 6 of 20 steps (30%)
  build: 8 of 20 steps (40%)
  build: 10 of 20 steps (50%)
  build: 12 of 20 steps (60%)
  build: 14 of 20 steps (70%)
  build: 16 of 20 steps (80%)
  build: 18 of 20 steps (90%)
  build: 20 of 20 steps (100%)"

lines=$(steps 3000 | bash "$filter" "$work/log" | wc -l)
# Each whole percent of the first tenth (the first steps of a first build take the longest), then
# each tenth: at most twenty lines.
if [ "$lines" -le 20 ]; then echo "ok   a large build prints at most twenty lines"; passes=$((passes + 1)); else
  echo "FAIL a large build printed $lines lines"; failures=$((failures + 1)); fi

check "compiler messages stay in the log; a failed step is shown" "[1/4] Building CXX object A.cpp.o
[2/4] Building CXX object B.cpp.o
FAILED: B.cpp.o
B.cpp:3:1: error: expected ';'
ninja: build stopped: subcommand failed.
" "  build: 1 of 4 steps (25%)
  build: 2 of 4 steps (50%)
  build: FAILED: B.cpp.o"

check "a second run counts again" "$(steps 2)
$(steps 3)
" "  build: 1 of 2 steps (50%)
  build: 2 of 2 steps (100%)
  build: 1 of 3 steps (33%)
  build: 2 of 3 steps (66%)
  build: 3 of 3 steps (100%)"

check "a step that has done nothing yet is not shown" "[0/2] Re-checking globbed directories...
$(steps 3)
" "  build: 1 of 3 steps (33%)
  build: 2 of 3 steps (66%)
  build: 3 of 3 steps (100%)"

check "nothing to build" "ninja: no work to do.
" "  build: up to date"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
