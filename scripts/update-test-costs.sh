#!/usr/bin/env bash
# update-test-costs.sh [build-dir]: writes cmake/TestSuiteCosts.txt, the usual run time of every
# test suite, from the last CTest run's log in build-dir (default build/asan): the milliseconds
# gtest reports for each suite ("[----------] N tests from Suite (T ms total)"), summed over a
# suite's instantiations. The test programs group their suites into shared processes by these
# costs (cmake/KavriTestPrograms.cmake); run it after a whole sanitizer run of the suites.
set -euo pipefail
cd "$(dirname "$0")/.."
log=${1:-build/asan}/Testing/Temporary/LastTest.log
[ -f "$log" ] || { echo "update-test-costs: no test log at $log (run the suites first)" >&2; exit 1; }
python3 - "$log" cmake/TestSuiteCosts.txt <<'PYTHON'
import re
import sys

log, output = sys.argv[1], sys.argv[2]
entry = re.compile(r"^\d+/\d+ Test: ([A-Za-z0-9_]+)\.")
suite_line = re.compile(r"^\[----------\] \d+ tests? from (\S+) \((\d+) ms total\)")
costs = {}
program = None
with open(log, errors="replace") as lines:
    for line in lines:
        m = entry.match(line)
        if m:
            program = m.group(1)
            continue
        m = suite_line.match(line)
        if m and program:
            suite = re.sub(r"^.*/", "", re.sub(r"/[0-9]+$", "", m.group(1)))
            key = f"{program}.{suite}"
            costs[key] = costs.get(key, 0) + int(m.group(2))
with open(output, "w") as out:
    out.write("# Milliseconds each test suite took in a sanitizer run (scripts/update-test-costs.sh).\n")
    for key in sorted(costs):
        out.write(f"{key} {costs[key]}\n")
print(f"update-test-costs: {len(costs)} suites written to {output}")
PYTHON
