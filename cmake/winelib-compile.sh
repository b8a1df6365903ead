#!/usr/bin/env bash
# winelib-compile.sh <wineg++> [wineg++ options...] <compiler> <arguments...>: the compiler
# launcher of the Winelib targets (cmake/KavriWinelib.cmake). Runs wineg++ in place of the
# tree's g++ with every argument CMake gave it. wchar_t keeps its Linux size (-fno-short-wchar):
# the device shares headers with code that g++ compiled without Wine.
set -euo pipefail
winegxx=$1; shift
extra=()
while [ $# -gt 0 ] && [ "${1#-}" != "$1" ]; do
  extra+=("$1"); shift
done
shift # the tree's compiler
exec "$winegxx" -fno-short-wchar "${extra[@]}" "$@"
