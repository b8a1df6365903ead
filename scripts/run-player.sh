#!/usr/bin/env bash
# Sets up, builds the player and the game builder, writes the sample game (Samples/Orbit) into a
# data folder, and runs the player on it in batch mode, printing its log. The sample loads its
# second scene by script after a few seconds, quits by itself a moment later and the player exits
# with code 0. As a safety net a player still running after KAVRI_RUN_SECONDS seconds (60 by
# default) gets SIGTERM, a close request it answers by quitting cleanly. Extra arguments go to the
# player.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
build=build/release
bash scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo --target kavri-player kavri-game-builder >/dev/null

# A shipped game: the player named after the game, beside its "<name>_Data" folder.
game="$build/Sample"
mkdir -p "$game"
ln -f "$build/Platform/Windows/kavri-player" "$game/Orbit" 2>/dev/null ||
  cp -f "$build/Platform/Windows/kavri-player" "$game/Orbit"
"$build/Tools/GameBuilder/kavri-game-builder" Samples/Orbit/game.json "$game/Orbit_Data"

"$game/Orbit" -batchmode -nolog "$@" &
player=$!
sleep "${KAVRI_RUN_SECONDS:-60}" &
timer=$!
set +e
wait -n -p finished "$player" "$timer"
status=$?
if [ "$finished" != "$player" ]; then
  kill -TERM "$player"
  wait "$player"
  status=$?
else
  kill "$timer"
  wait "$timer"
fi
exit "$status"
