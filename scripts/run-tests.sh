#!/usr/bin/env bash
# Sets up, builds and runs every test, as CI does, with warnings as errors:
#   release  the normal build, which also builds (but does not run) the benchmark programs;
#   asan     every suite again under AddressSanitizer with UndefinedBehaviorSanitizer;
#   tsan     the threaded suites again under ThreadSanitizer.
# Each stage says how long it took, and a summary closes the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Line tables are all a test run needs (reports name files and lines) and cost far less to
# compile than full debug information.
strict=(-DKAVRI_WARNINGS_AS_ERRORS=ON -DKAVRI_DEBUG_INFO=lines)

# The threaded suites: the foundation's job queue, lock-free stacks and queues, allocators and
# stream buffer; serialization's read thread, preloading thread and threaded loading.
tsan_programs=(FoundationTests SerializationTransferTests SerializationTests)
tsan_tests='(^|/)(Job|Atomic|ThreadedStreamBuffer|[A-Za-z]*Allocator|MemoryPool|MemoryManager\.|AsyncReadManager|Preload|PersistentManagerTest|SerializedFileBlockCache)'

summary=()
# stage <name> <command...>: runs the command and records how long it took.
stage() {
  local name=$1; shift
  local start=$SECONDS
  echo "=== $name"
  "$@"
  local took=$((SECONDS - start))
  summary+=("$(printf '%-16s %3dm%02ds' "$name" $((took / 60)) $((took % 60)))")
  echo "=== $name took $((took / 60))m$((took % 60))s"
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
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKAVRI_SANITIZE=thread "${strict[@]}" >/dev/null
  mapfile -t programs < <(defined_targets build/tsan "${tsan_programs[@]}")
  bash scripts/build.sh build/tsan --target "${programs[@]}"
}

stage setup bash scripts/setup.sh

stage check-layers bash scripts/check-layers.sh

stage release-build bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKAVRI_BUILD_BENCHMARKS=ON "${strict[@]}"
stage release-tests ctest --test-dir build/release --output-on-failure --parallel "$jobs" --timeout 300

stage asan-build bash scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=Debug -DKAVRI_SANITIZE=address \
  "${strict[@]}"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/Tests/Support/LeakSanitizer.supp:print_suppressions=0 \
  stage asan-tests ctest --test-dir build/asan --output-on-failure --parallel "$jobs" --timeout 600

stage tsan-build build_tsan
# No death tests here: they fork a process that already runs threads, which ThreadSanitizer
# cannot follow.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  stage tsan-tests ctest --test-dir build/tsan --output-on-failure --parallel "$jobs" --timeout 600 \
  -R "$tsan_tests" -E DeathTest

echo "=== time per stage"
printf '%s\n' "${summary[@]}"
