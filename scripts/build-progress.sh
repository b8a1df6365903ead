#!/usr/bin/env bash
# build-progress.sh <log file>: shows a build's progress without flooding the terminal. Reads a
# build's output (Ninja's "[done/total] ..." lines among the compilers' messages) on standard
# input, keeps all of it in the log file, and prints CMake's configuration milestones (the
# libraries it found, the end of configuring and generating), a line for each whole percent until
# a tenth of the steps is done (the first steps of a first build take minutes each), then one line
# each time
# another tenth is done, the lines that name a failed step, and a line when nothing needed
# building.
set -uo pipefail
log=$1
: >"$log"
last=-1
last_percent=-1
total=0
while IFS= read -r line; do
  printf '%s\n' "$line" >>"$log"
  if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
    done_steps=${BASH_REMATCH[1]}
    if [ "${BASH_REMATCH[2]}" != "$total" ]; then
      # A new build run (or a total that grew): start counting tenths again.
      total=${BASH_REMATCH[2]}
      last=-1
      last_percent=-1
    fi
    tenth=$((done_steps * 10 / total))
    # "[0/N]" lines (CMake re-checking its globs) have done nothing yet.
    percent=$((done_steps * 100 / total))
    if [ "$done_steps" -gt 0 ] && { { [ "$tenth" -eq 0 ] && [ "$percent" -gt "$last_percent" ]; } || [ "$tenth" -gt "$last" ]; }; then
      last=$tenth
      last_percent=$percent
      echo "  build: $done_steps of $total steps ($percent%)"
    fi
  elif [[ $line =~ ^--\ (Found\ [^:]+|Configuring\ done|Generating\ done) ]]; then
    echo "  configure: ${BASH_REMATCH[1]}"
  elif [[ $line == FAILED:* ]]; then
    echo "  build: $line"
  elif [[ $line == "ninja: no work to do." ]]; then
    echo "  build: up to date"
  fi
done
exit 0
