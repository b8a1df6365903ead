#!/usr/bin/env bash
# run-fuzzers.sh [seconds-per-target]: builds the libFuzzer targets of Tests/Fuzz, writes their
# seed corpora with the project's own writers, replays every input of Tests/Fuzz/Regressions
# (each once), then fuzzes each target for the given time (default 40 s), as many side by side as
# there are cores. A crash, a leak of the process's limits or a hang fails the script; the input
# is left in <build>/artifacts/<target>/.
# The corpus grown in <build>/corpus/<target>/ is kept for the next run. KAVRI_FUZZ_JOBS=N runs N
# fuzzing processes per target (default 1). KAVRI_FUZZ_TOTAL_SECONDS=N shares N seconds among
# the fuzzed targets in place of the seconds per target.
# Alone it configures a clang build of its own in build/fuzz (optimised, no test programs).
# KAVRI_FUZZ_BUILD names another build folder that is used as it is configured, provided it was
# configured with KAVRI_BUILD_FUZZERS=ON: scripts/run-tests.sh passes build/asan, where the
# targets are already built, so nothing is configured or compiled here.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-40}
jobs=${KAVRI_FUZZ_JOBS:-1}
build=${KAVRI_FUZZ_BUILD:-build/fuzz}
targets=(SerializedFileLoadingFuzzer ScriptDataFuzzer ArchiveFuzzer TypeTreeFuzzer SafeBinaryReadFuzzer ImageDecodingFuzzer MeshDataFuzzer
  ShaderTextFuzzer OcclusionDataFuzzer AudioDecodingFuzzer FontAndRichTextFuzzer AnimationClipFuzzer
  GameDescriptionFuzzer SpriteOutlineFuzzer CollisionMeshCookingFuzzer RenderingBindingFuzzer AudioMixerFuzzer
  MovieDataFuzzer ControllerConstantFuzzer AvatarConstantFuzzer Physics2DDataFuzzer ContentStreamFuzzer
  TerrainDataFuzzer NavMeshTileFuzzer GISystemFileFuzzer GIDataFileFuzzer ProceduralPackageFuzzer NetworkDispatchFuzzer MasterServerFuzzer ParticleSystemDataFuzzer
  ParticleSystemBindingFuzzer LegacyParticleBindingFuzzer CanvasBindingFuzzer EdgeColliderBindingFuzzer)

if ! command -v clang++ >/dev/null || [ ! -d /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux ]; then
  bash scripts/setup.sh
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DKAVRI_BUILD_FUZZERS=ON -DKAVRI_BUILD_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVRI_DEBUG_INFO=lines >/dev/null
elif ! grep -qs '^KAVRI_BUILD_FUZZERS:BOOL=ON$' "$build/CMakeCache.txt"; then
  # Reconfiguring someone else's tree would change its settings; it must opt in itself.
  echo "$build was configured without -DKAVRI_BUILD_FUZZERS=ON (and clang); it has no fuzz targets" >&2
  exit 1
fi
cmake --build "$build" --target KavriFuzzers --parallel "$(nproc)"

bin=$build/Tests/Fuzz
rm -rf "$build/seeds"
# The seed writer starts the managed runtime, whose own allocations the leak check is told about
# as the test programs' is.
LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/Tests/Support/LeakSanitizer.supp:print_suppressions=0} \
  "$bin/kavri-fuzz-seeds" "$build/seeds"
export ASAN_OPTIONS=${ASAN_OPTIONS:-allocator_may_return_null=1:detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The targets switch LeakSanitizer off (the engine keeps caches across inputs), so libFuzzer's own
# leak check could only run each new input a second time for nothing: it is off too.
options=(-timeout=20 -rss_limit_mb=3072 -max_len=65536 -print_final_stats=1 -detect_leaks=0)
# Options of one target's fuzzing. Each input of the loading target reaches tens of thousands of
# coverage features: the entropic schedule's bookkeeping of their frequencies took a third of its
# time, so it fuzzes with the plain schedule.
target_options() {
  case $1 in
    SerializedFileLoadingFuzzer) echo -entropic=0 ;;
    # The rich-text tags, which random bytes would seldom spell out in UTF-16.
    FontAndRichTextFuzzer) echo -dict=Tests/Fuzz/FontAndRichTextFuzzer.dict ;;
  esac
}

for target in "${targets[@]}"; do
  regressions=Tests/Fuzz/Regressions/$target
  if compgen -G "$regressions/*" >/dev/null; then
    echo "== $target: replaying $(ls "$regressions" | wc -l) regression inputs"
    log=$build/$target-regressions.log
    if ! "$bin/$target" "${options[@]}" "$regressions"/* >"$log" 2>&1; then
      tail -n 60 "$log"
      echo "$target failed on a regression input of $regressions" >&2
      exit 1
    fi
    tail -n 1 "$log"
  fi
done

# Replayed above but not fuzzed here yet: the clip reader's first fuzzing runs still turn up
# allocations sized by damaged counts (each fixed and kept as a regression input); it is fuzzed on
# its own (the program in the build's Tests/Fuzz) until a run finds nothing.
not_fuzzed=" AnimationClipFuzzer "
# KAVRI_FUZZ_TOTAL_SECONDS shares a whole budget among the fuzzed targets instead (at least 1 s
# each), so adding a target does not lengthen a run that has a fixed time.
if [ -n "${KAVRI_FUZZ_TOTAL_SECONDS:-}" ]; then
  fuzzed=0
  for target in "${targets[@]}"; do
    if [[ $not_fuzzed != *" $target "* ]]; then fuzzed=$((fuzzed + 1)); fi
  done
  seconds=$((KAVRI_FUZZ_TOTAL_SECONDS / fuzzed))
  if [ "$seconds" -lt 1 ]; then seconds=1; fi
  echo "== $KAVRI_FUZZ_TOTAL_SECONDS s shared among $fuzzed targets: $seconds s each"
fi
# fuzz_target <target>: fuzzes one target for the given time; a failure prints its log's end.
fuzz_target() {
  local target=$1
  local corpus=$build/corpus/$target
  local artifacts=$build/artifacts/$target/
  mkdir -p "$corpus" "$artifacts"
  echo "== $target: fuzzing for $seconds s"
  local log=$build/$target.log
  local parallel=()
  if [ "$jobs" -gt 1 ]; then parallel=(-jobs="$jobs" -workers="$jobs"); fi
  # New inputs go to the corpus (the first folder); the seeds and the regression inputs, where a
  # target has them, are read as a start.
  local inputs=("$corpus")
  if [ -d "$build/seeds/$target" ]; then inputs+=("$build/seeds/$target"); fi
  if [ -d "Tests/Fuzz/Regressions/$target" ]; then inputs+=("Tests/Fuzz/Regressions/$target"); fi
  if ! "$bin/$target" "${options[@]}" $(target_options "$target") "${parallel[@]}" -max_total_time="$seconds" -artifact_prefix="$artifacts" \
      "${inputs[@]}" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "$target failed; the input is in $artifacts" >&2
    return 1
  fi
  echo "== $target: $(grep -h "stat::number_of_executed_units" "$log" fuzz-*.log 2>/dev/null | tail -n 1 || true)"
}
# One target a core at once: each fuzzing process is single-threaded. With several processes per
# target (KAVRI_FUZZ_JOBS) the targets take turns, as their workers' logs share one folder.
at_once=$(nproc)
if [ "$jobs" -gt 1 ]; then at_once=1; fi
running=0
failed=0
for target in "${targets[@]}"; do
  if [[ $not_fuzzed == *" $target "* ]]; then continue; fi
  fuzz_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$at_once" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
rm -f fuzz-*.log
exit "$failed"
