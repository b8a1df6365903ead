#!/usr/bin/env bash
# Sets up, builds the player and the game builder, writes a sample game (Samples/Orbit, or the one
# KAVRI_SAMPLE names: Orbit or Island) into a data folder, and runs the player on it in batch mode,
# printing its log. Each sample has a scripted demo (Samples/<name>/demo-keys.txt, keys fed to the
# player's input path): Orbit's title lasts three seconds, then the demo rolls the ball through the
# arena's goals and presses Escape; Island's walks to the tide pool, catches its pebbles, walks
# back and presses Escape. The game quits and the player exits with code 0. As a safety net a
# player still running after KAVRI_RUN_SECONDS seconds (60 by default) gets SIGTERM, a close
# request it answers by quitting cleanly. Extra arguments go to the player.
set -euo pipefail
sample="${KAVRI_SAMPLE:-Orbit}"
case "$sample" in
Orbit | Island) ;;
*)
  echo "KAVRI_SAMPLE is '$sample'; the samples are Orbit and Island" >&2
  exit 2
  ;;
esac
cd "$(dirname "$0")/.."
echo "Setting up (scripts/setup.sh)"
bash scripts/setup.sh >/dev/null
build=build/release
mkdir -p "$build"
# The build's whole output goes to a log; the terminal gets the configuration's milestones, a line
# per step of the first tenth and one per tenth after (a first build compiles the engine and takes
# minutes).
log="$build/run-player-build.log"
echo "Building kavri-player and kavri-game-builder in $build (its output: $log)"
# Only what runs here: no test programs are configured or built.
if ! KAVRI_SHOW_CONFIGURE=1 bash scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVRI_BUILD_TESTS=OFF \
  --target kavri-player kavri-game-builder 2>&1 |
  bash scripts/build-progress.sh "$log"; then
  echo "The build failed; the end of its output ($log):" >&2
  tail -n 40 "$log" >&2
  exit 1
fi

# A shipped game: the player named after the game, beside its "<name>_Data" folder.
game="$build/Sample"
mkdir -p "$game"
ln -f "$build/Platform/Windows/kavri-player" "$game/$sample" 2>/dev/null ||
  cp -f "$build/Platform/Windows/kavri-player" "$game/$sample"
# A data folder written by an earlier builder, which did not mark its output, is this script's own.
if [ -d "$game/${sample}_Data" ] && [ ! -e "$game/${sample}_Data/.kavri-game-builder" ]; then
  rm -rf "$game/${sample}_Data"
fi
echo "Writing the sample game into $game/${sample}_Data"
"$build/Tools/GameBuilder/kavri-game-builder" "Samples/$sample/game.json" "$game/${sample}_Data"
# The scripted demo: the keys a player would press, fed to the player's own input path.
demo=(-replay-input "Samples/$sample/demo-keys.txt")
echo "Running $game/$sample -batchmode -nolog ${demo[*]} $*"

"$game/$sample" -batchmode -nolog "${demo[@]}" "$@" &
player=$!
sleep "${KAVRI_RUN_SECONDS:-60}" &
timer=$!
# Interrupted (Ctrl-C): the player, started in the background, does not see the terminal's
# interrupt; ask it to quit and wait for its last lines before giving the prompt back.
trap 'kill -TERM "$player" 2>/dev/null; wait "$player"; kill "$timer" 2>/dev/null; exit 130' INT TERM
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
