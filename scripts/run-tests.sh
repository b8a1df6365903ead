#!/usr/bin/env bash
# Sets up, builds and runs every test, as CI does, with warnings as errors. Each thing is built
# once, where it is needed:
#   asan   clang's sanitizer build (AddressSanitizer with UndefinedBehaviorSanitizer, the
#          libraries instrumented for libFuzzer's coverage) of every library, program, test
#          program, benchmark program (built, not run) and fuzz target; every suite runs in it;
#   fuzz   the fuzz targets of that same build: each replays its regression inputs, then fuzzes
#          for a bounded time (224 s shared among them, or KAVRI_FUZZ_SECONDS each);
#   tsan   the threaded suites again under ThreadSanitizer, built from their test files only;
#   wine-d3d9 the Direct3D 9 and Direct3D 11 devices' suites on Wine's Direct3D 9 and 11, and
#             built games' frames from the Winelib player on both (a g++ Winelib tree, which
#             also compiles the game builder and the player's libraries with g++).
# Each stage says how long it took and how many processor seconds it used (the figure that
# holds on a busy machine), and a summary closes the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Line tables are all a test run needs (reports name files and lines) and cost far less to
# compile than full debug information.
strict=(-DKAVRI_WARNINGS_AS_ERRORS=ON -DKAVRI_DEBUG_INFO=lines)

# The threaded suites, one entry per test program: the program, then the suites it runs under
# ThreadSanitizer (a regular expression over suite names, each a prefix). The foundation's job
# queue, lock-free stacks and queues, allocators and stream buffer; serialization's read thread,
# preloading thread and threaded loading; the player's scene loads, single, additive and
# asynchronous, integrated on the main thread while the loading thread runs; the scripting
# host's script set and cache registry shared with the loading thread; the graphics command
# stream between the main thread and the render thread; shader texts parsed on several threads
# at once; scene culling and the shadow casters of its lights split over job workers. The build
# compiles only the test files that define such a suite; ctest then runs exactly these. A suite
# joins by its name here (and its program, if new).
tsan_suites=(
  'FoundationTests Job|Atomic|ThreadedStreamBuffer|[A-Za-z]*Allocator|MemoryPool|MemoryManager$'
  'SerializationTransferTests AsyncReadManager|ReadPlan'
  'SerializationTests Preload|PersistentManagerTest|SerializedFileBlockCache'
  'PlayerTests SceneLoadingTest|PreloadGlobalManagersTest'
  'MonoTests ScriptRegistryThreads'
  'GfxDeviceTests GfxCommandStream|GfxDeviceClientThreads'
  'ShadersTests ShaderParseThreads|PropertyNameThreads'
  'RenderingTests SceneCullingFixture'
  'LightingTests ShadowCasterJobs'
  'PhysicsTests PhysicsStepThreads'
  'KavriAudioKitTests AudioKitRealTime|AudioKitArrivingStream'
  'AudioTests AudioLifecycle'
)
tsan_programs=()
tsan_filter=() # suite names, for the build
tsan_tests=()  # "<program>.<suite>", CTest's names
# CTest's expressions take at most nine groups: the names are listed flat, one alternative each.
for entry in "${tsan_suites[@]}"; do
  program=${entry%% *}
  tsan_programs+=("$program")
  tsan_filter+=("${entry#* }")
  IFS='|' read -ra suites <<<"${entry#* }"
  for suite in "${suites[@]}"; do tsan_tests+=("$program\\.$suite"); done
done
tsan_filter="^($(IFS='|'; echo "${tsan_filter[*]}"))"
tsan_tests="^($(IFS='|'; echo "${tsan_tests[*]}"))"

summary=()
# Sets REPLY to the processor seconds (user and system) of every finished child of this shell
# (`times` must run in this shell, not in a subshell, to see them).
cpu_seconds() {
  local times_file
  times_file=$(mktemp)
  times >"$times_file"
  REPLY=$(tail -n 1 "$times_file" | awk '{ split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }')
  rm -f "$times_file"
}
# stage <name> <command...>: runs the command and records its time and processor seconds.
stage() {
  local name=$1; shift
  local start=$SECONDS cpu_start
  cpu_seconds; cpu_start=$REPLY
  echo "=== $name"
  "$@"
  local took=$((SECONDS - start))
  cpu_seconds; local cpu=$((REPLY - cpu_start))
  summary+=("$(printf '%-16s %3dm%02ds %6d cpu-s' "$name" $((took / 60)) $((took % 60)) "$cpu")")
  echo "=== $name took $((took / 60))m$((took % 60))s, $cpu cpu-s"
}

# The test programs among the given names that the build in <dir> defines.
defined_targets() {
  local dir=$1; shift
  local all
  all=$(cmake --build "$dir" --target help)
  for t in "$@"; do
    if grep -q "^$t:" <<<"$all"; then echo "$t"; fi
  done
}

build_tsan() {
  # One process per suite: CTest picks the threaded suites by their entries' names.
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKAVRI_SANITIZE=thread "${strict[@]}" \
    "-DKAVRI_TEST_SUITE_FILTER=$tsan_filter" -DKAVRI_TEST_SHARD_MILLISECONDS=0 >/dev/null
  mapfile -t programs < <(defined_targets build/tsan "${tsan_programs[@]}")
  bash scripts/build.sh build/tsan --target "${programs[@]}"
}

# More suites than cores: the end-to-end suites spend much of their time waiting on the player
# processes, the virtual screen and the compiler they start (on two cores, four at once cut the
# stage by a quarter). At most four more than the cores, for the memory of sanitized players.
asan_tests() {
  local parallel=$((jobs * 2))
  if [ "$parallel" -gt $((jobs + 4)) ]; then parallel=$((jobs + 4)); fi
  local status=0
  ctest --test-dir build/asan --output-on-failure --parallel "$parallel" --timeout 600 || status=$?
  most_expensive_entries build/asan
  return "$status"
}

# The 25 entries that took longest in the last run of the tree in <dir> (CTest keeps each
# entry's time in its cost data), and their share of the sum.
most_expensive_entries() {
  local data=$1/Testing/Temporary/CTestCostData.txt
  [ -f "$data" ] || return 0
  echo "=== the 25 most expensive entries (seconds)"
  awk '/^---/ { exit } NF == 3 { print $3, $1; total += $3 } END { printf "%.0f (all entries)\n", total > "/dev/stderr" }' "$data" |
    sort -rn | awk 'NR <= 25 { printf "%8.1f  %s\n", $1, $2 }'
}

# The Direct3D 9 and 11 devices on Wine's Direct3D 9 and 11: a g++ tree of its own (every
# library position-independent, the devices compiled by wineg++) builds each device's two test
# programs, and CTest runs them, the Winelib ones under wine64 with a prefix made once in the
# tree and a virtual screen of their own; the Winelib player then draws built games on
# Direct3D 9, Direct3D 11 and OpenGL (the game builder and the player in this tree). This is also
# the tree where g++ compiles the player's libraries and the game builder, so code only clang
# accepts, or a definition only clang's build happens to emit, fails here. (The rule that keeps
# the optimised g++ tree linking, templates defined in .cpp files instantiated there, is checked
# by check-format.)
wine_d3d9() {
  CC=gcc CXX=g++ bash scripts/build.sh build/wine -DCMAKE_BUILD_TYPE=Release -DKAVRI_WINELIB=ON \
    -DKAVRI_DEBUG_INFO=lines --target GfxDeviceD3D9WinelibTests GfxDeviceD3D9Tests \
    GfxDeviceD3D11WinelibTests GfxDeviceD3D11Tests WinelibPlayerEndToEndTests PlayerWinelibFrameTests
  ctest --test-dir build/wine --output-on-failure --timeout 600 --no-tests=error \
    -R 'KavriWinePrefix|GfxDeviceD3D9|GfxDeviceD3D11|WinelibPlayerEndToEnd|PlayerWinelibFrame'
}

stage setup bash scripts/setup.sh

stage check-layers bash scripts/check-layers.sh

stage check-format bash scripts/check-format.sh

# CMake cannot switch an existing tree to another compiler: a build/asan configured earlier by
# the default compiler (g++) starts afresh.
if [ -f build/asan/CMakeCache.txt ] && ! grep -qs '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang' build/asan/CMakeCache.txt; then
  rm -rf build/asan/CMakeCache.txt build/asan/CMakeFiles
fi
CC=clang CXX=clang++ stage asan-build bash scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=Debug \
  -DKAVRI_SANITIZE=address -DKAVRI_BUILD_BENCHMARKS=ON -DKAVRI_BUILD_FUZZERS=ON "${strict[@]}"
# intercept_tls_get_addr=0 for the player processes the end-to-end tests start, as the test
# programs set it themselves (Tests/Support/KavriTestMain.cpp): the leak check's exit scan can
# crash on a bogus dynamic thread-local record the managed runtime leaves.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/Tests/Support/LeakSanitizer.supp:print_suppressions=0 \
  stage asan-tests asan_tests

# 224 s of fuzzing shared among the targets (8 s each of the 28 it was set for) keeps CI within
# its half hour on two cores with every target fuzzed; KAVRI_FUZZ_SECONDS gives each target that
# time instead. Longer campaigns run with scripts/run-fuzzers.sh on their own.
if [ -n "${KAVRI_FUZZ_SECONDS:-}" ]; then
  KAVRI_FUZZ_BUILD=build/asan stage fuzz bash scripts/run-fuzzers.sh "$KAVRI_FUZZ_SECONDS"
else
  KAVRI_FUZZ_BUILD=build/asan KAVRI_FUZZ_TOTAL_SECONDS=224 stage fuzz bash scripts/run-fuzzers.sh
fi

stage tsan-build build_tsan
# No death tests here: they fork a process that already runs threads, which ThreadSanitizer
# cannot follow.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  stage tsan-tests ctest --test-dir build/tsan --output-on-failure --parallel "$jobs" --timeout 600 \
  --no-tests=error -R "$tsan_tests" -E DeathTest

stage wine-d3d9 wine_d3d9

echo "=== time per stage"
printf '%s\n' "${summary[@]}"
