#!/usr/bin/env bash
# winelib-run.sh <program.exe.so> [arguments...] | --prefix-only
# Runs a Winelib program under wine64 with the build's own prefix (KAVRI_WINE_PREFIX, made
# once, under a lock, the first time it is needed). Without a DISPLAY it starts an Xvfb of its
# own for the run and stops it afterwards. The program's exit code is the script's.
# Environment (set by the CTest entries): KAVRI_WINE_PREFIX, KAVRI_WINE_LOADER,
# KAVRI_WINESERVER, KAVRI_XVFB.
set -euo pipefail
: "${KAVRI_WINE_PREFIX:?the Wine prefix folder}"
loader=${KAVRI_WINE_LOADER:-/usr/lib/wine/wine64}
server=${KAVRI_WINESERVER:-/usr/lib/wine/wineserver}
xvfb=${KAVRI_XVFB:-Xvfb}
export WINEPREFIX=$KAVRI_WINE_PREFIX
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs while the prefix is made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}
export WINESERVER=$server

xvfb_pid=
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    "$server" -k >/dev/null 2>&1 || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap stop_xvfb EXIT

if [ -z "${DISPLAY:-}" ]; then
  # Xvfb picks a free display number itself and writes it on the given descriptor.
  display_file=$(mktemp)
  "$xvfb" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$display_file" ]; then
    echo "winelib-run: Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=:$(head -n1 "$display_file")
  rm -f "$display_file"
fi

mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "winelib-run: making the Wine prefix $WINEPREFIX"
    "$loader" wineboot --init >/dev/null 2>&1 || true
    "$server" -w
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "winelib-run: the Wine prefix could not be made" >&2
      exit 1
    fi
  fi
) 9>"$WINEPREFIX.lock"

if [ "${1:-}" = "--prefix-only" ]; then
  exit 0
fi
program=$1; shift
status=0
"$loader" "$program" "$@" || status=$?
exit $status
