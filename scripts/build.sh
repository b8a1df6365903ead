#!/usr/bin/env bash
# build.sh <build-dir> [extra CMake arguments...] [--target <targets>...]: configures and
# builds with Ninja, everything or only the named targets.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
cmake_args=()
targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--target" ]; then
    shift
    targets=("$@")
    break
  fi
  cmake_args+=("$1")
  shift
done
# KAVRI_SHOW_CONFIGURE=1 lets CMake's own lines through (a progress display reads them).
if [ "${KAVRI_SHOW_CONFIGURE:-0}" = 1 ]; then
  cmake -S . -B "$dir" -G Ninja "${cmake_args[@]}"
else
  cmake -S . -B "$dir" -G Ninja "${cmake_args[@]}" >/dev/null
fi
cmake --build "$dir" --parallel "$(nproc)" ${targets[@]+--target "${targets[@]}"}
