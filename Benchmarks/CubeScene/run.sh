#!/usr/bin/env bash
# The cube-scene benchmark: N lit textured cubes drawn by the real player on OpenGL (Mesa's
# llvmpipe on a virtual X server) beside a plain OpenGL ES 2.0 program drawing the same scene
# (cube-scene-raw: one directional light, Lambert and ambient, one texture, one draw per cube).
# Run by hand, not by the tests:
#
#   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVRI_BUILD_BENCHMARKS=ON -DKAVRI_BUILD_TESTS=OFF
#   ninja -C build/bench -j3 kavri-player kavri-game-builder cube-scene-raw
#   bash Benchmarks/CubeScene/run.sh [build folder, default build/bench]
#
# For N = 100, 1,000 and 5,000 the game builder writes a game of N cubes (the same grid, camera,
# light and checker texture as the raw program); each program runs a few warm-up frames, then a
# fixed number of frames, and reports its processor time over them (the player through
# "-measure-frames"). The table gives, in ms per frame: the whole process's time, and the time of
# the engine's own threads (every thread but the driver's llvmpipe workers) against the raw
# program's main thread, each with its ratio. Then, at N = 5,000:
#   - "-force-gfx-direct" with the player's heap setting and without it (KAVRI_HEAP_DEFAULTS=1
#     leaves glibc's trimming of the main heap as it is);
#   - dynamic batching on and off (the game's "settings": {"enableDynamicBatching": ...}).
# The raw program runs with glibc's heap trimming set as the player's start-up sets it.
# ROUNDS (default 3) runs every case that many times, interleaved, and gives the medians.
# FRAMES_SCALE (default 1) multiplies the frame counts.
# QUALITY (default Fast) names the quality level the game starts on, "default" for a game without
# a quality entry (the player's default level, the last).
# RAW_STATES, a space-separated list of CUBE_RAW_STATE values (see RawCubeScene.cpp), prices each
# drawing state on the raw program at N = 1,000: e.g. RAW_STATES="alpha=8,stencil=8 samples=4".
set -euo pipefail

build=${1:-build/bench}
here=$(cd "$(dirname "$0")" && pwd)
player=$build/Platform/Windows/kavri-player
builder=$build/Tools/GameBuilder/kavri-game-builder
raw=$build/Benchmarks/cube-scene-raw
rounds=${ROUNDS:-3}
scale=${FRAMES_SCALE:-1}
quality=${QUALITY:-Fast}
raw_states=${RAW_STATES:-}
for program in "$player" "$builder" "$raw"; do
  [[ -x $program ]] || { echo "run.sh: $program is not built (see the header of $0)" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "run.sh: Xvfb is not installed (apt-get install xvfb)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A virtual X server of its own, on the display number it picks.
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "run.sh: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
export XDG_CONFIG_HOME=$work/config

width=640 height=480 warmup=10

# The game of n cubes with dynamic batching on or off, built into <folder>/Cubes_Data beside
# the player named Cubes.
make_game() { # n batching folder
  mkdir -p "$3"
  python3 "$here/make_game.py" "$1" "$2" "$3/game.json" "$quality"
  "$builder" "$3/game.json" "$3/Cubes_Data" >"$3/builder.log" 2>&1 || { cat "$3/builder.log" >&2; exit 1; }
  ln -f "$player" "$3/Cubes" 2>/dev/null || cp "$player" "$3/Cubes"
}

frames_for() { # n
  case $1 in 100) echo $((600 * scale)) ;; 1000) echo $((200 * scale)) ;; *) echo $((60 * scale)) ;; esac
}

# Prints "<process ms> <engine ms>" per frame from a run's output: the engine's part is every
# thread but the driver's (its llvmpipe-* workers and its shader cache thread); for the raw
# program, its main thread (the lowest thread ID, the process's own).
summarise() { # output-file raw|player
  awk -v kind="$2" '
    /^Frame CPU process:/ { process = $4 }
    /^Frame CPU thread / {
      line = $0; sub(/^Frame CPU thread [0-9]+ /, "", line); name = line; sub(/: [0-9.]+ us per frame$/, "", name)
      n = split(line, parts, " "); us = parts[n - 3]
      if (kind == "raw") { if (main == "" || $4 + 0 < main) { main = $4 + 0; engine = us } }
      else if (name !~ /^llvmpipe|:disk\$/) engine += us
    }
    END { if (process == "") exit 1; printf "%.3f %.3f\n", process / 1000, engine / 1000 }' "$1"
}

run_player() { # folder frames [extra options...]; prints the summary
  local folder=$1 frames=$2; shift 2
  timeout 600 "$folder/Cubes" -screen-width $width -screen-height $height -screen-fullscreen 0 -nolog -force-opengl \
    -measure-frames "$frames" $warmup "$@" >"$folder/run.log" 2>&1 || true
  summarise "$folder/run.log" player || { echo "run.sh: the player did not report; its output:" >&2; cat "$folder/run.log" >&2; exit 1; }
}

# The raw program keeps freed memory at the heap's top as the player does (the same values as
# the player's start-up sets, through glibc's tunables): otherwise glibc's trimming of the main
# heap after Mesa's per-draw frees costs it more than its drawing at N = 5,000.
run_raw() { # n frames
  GLIBC_TUNABLES=glibc.malloc.trim_threshold=67108864:glibc.malloc.top_pad=16777216 timeout 600 "$raw" "$1" "$2" $warmup $width $height >"$work/raw.log" 2>&1 || { cat "$work/raw.log" >&2; exit 1; }
  summarise "$work/raw.log" raw
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A samples
record() { # key "process engine"
  samples[$1.process]+="${2%% *} "
  samples[$1.engine]+="${2##* } "
}
med() { tr ' ' '\n' <<<"${samples[$1]}" | grep . | median; }

for n in 100 1000 5000; do make_game $n true "$work/cubes$n"; done
make_game 5000 false "$work/cubes5000-nobatch"

for round in $(seq "$rounds"); do
  echo "round $round of $rounds..." >&2
  for n in 100 1000 5000; do
    frames=$(frames_for $n)
    record "raw$n" "$(run_raw $n "$frames")"
    record "player$n" "$(run_player "$work/cubes$n" "$frames")"
  done
  for state in $raw_states; do record "state:$state" "$(CUBE_RAW_STATE=$state run_raw 1000 "$(frames_for 1000)")"; done
  frames=$(frames_for 5000)
  record direct "$(run_player "$work/cubes5000" "$frames" -force-gfx-direct)"
  record direct-defaults "$(KAVRI_HEAP_DEFAULTS=1 run_player "$work/cubes5000" "$frames" -force-gfx-direct)"
  record nobatch "$(run_player "$work/cubes5000-nobatch" "$frames")"
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
echo
echo "Cube scene, ms of processor time per frame (medians of $rounds rounds), player threaded on OpenGL, quality $quality:"
printf '%-7s %10s %10s %7s   %12s %12s %7s\n' N player raw ratio "engine thr." "raw main" ratio
for n in 100 1000 5000; do
  pp=$(med player$n.process) rp=$(med raw$n.process) pe=$(med player$n.engine) re=$(med raw$n.engine)
  printf '%-7s %10.3f %10.3f %7s   %12.3f %12.3f %7s\n' $n "$pp" "$rp" "$(ratio "$pp" "$rp")" "$pe" "$re" "$(ratio "$pe" "$re")"
done
echo
echo "N = 5,000, ms per frame (process / engine threads), against the raw program:"
rp=$(med raw5000.process) re=$(med raw5000.engine)
for key in player5000:"threaded, dynamic batching on" nobatch:"threaded, dynamic batching off" \
           direct:"-force-gfx-direct, player heap setting" direct-defaults:"-force-gfx-direct, KAVRI_HEAP_DEFAULTS=1"; do
  k=${key%%:*} label=${key#*:}
  pp=$(med $k.process) pe=$(med $k.engine)
  printf '  %-42s %10.3f (%s) / %10.3f (%s)\n' "$label" "$pp" "$(ratio "$pp" "$rp")" "$pe" "$(ratio "$pe" "$re")"
done

if [[ -n $raw_states ]]; then
  echo
  echo "N = 1,000, the raw program with each state, ms per frame (process / main thread), against it without:"
  rp=$(med raw1000.process) re=$(med raw1000.engine)
  for state in $raw_states; do
    pp=$(med "state:$state.process") pe=$(med "state:$state.engine")
    printf '  %-42s %10.3f (%s) / %10.3f (%s)\n' "$state" "$pp" "$(ratio "$pp" "$rp")" "$pe" "$(ratio "$pe" "$re")"
  done
fi
