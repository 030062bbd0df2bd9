#!/usr/bin/env bash
# Starts a program under a private Xvfb display, waits, grabs the screen to a PNG, stops it.
# usage: scripts/screenshot.sh <out.png> <seconds> <program> [args...]
# A window manager (openbox) runs on the display when installed, so that windows get their
# frames and maximised state as on a desktop. Needs xwd (x11-apps) and convert (imagemagick).
set -euo pipefail
out=$1; wait_s=$2; shift 2
display=":$((90 + RANDOM % 400))"
Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 &
xvfb=$!
wm=
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
sleep 1
if command -v openbox >/dev/null; then
  DISPLAY=$display openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
fi
DISPLAY=$display "$@" &
prog=$!
sleep "$wait_s"
DISPLAY=$display xwd -root -silent | convert xwd:- "$out"
kill "$prog" 2>/dev/null || true
wait "$prog" 2>/dev/null || true
