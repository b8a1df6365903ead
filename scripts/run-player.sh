#!/usr/bin/env bash
# Sets up, builds and runs the player with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
exec build/release/Platform/Windows/kavri-player "$@"
