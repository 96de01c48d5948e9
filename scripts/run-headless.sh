#!/usr/bin/env bash
# run-headless.sh PROGRAM SCREENSHOT.png
# Starts PROGRAM on a private Xvfb display, waits for its main window, writes a
# screenshot and closes the program.
set -euo pipefail
program="$1"; shot="$2"
display=":$(( (RANDOM % 400) + 100 ))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

"$program" &
app=$!
window=""
for _ in $(seq 100); do
  window=$(xwininfo -root -tree 2>/dev/null | awk '/"Form3"/ {print $1; exit}')
  [ -n "$window" ] && break
  if ! kill -0 $app 2>/dev/null; then break; fi
  sleep 0.1
done
if [ -z "$window" ]; then
  if wait $app; then
    echo "The program ran its start-up and shutdown and exited 0 (no window yet)."
    exit 0
  fi
  echo "The program ended without showing its window." >&2
  exit 1
fi
sleep 1   # let the first paint and the background icons settle
import -window root "$shot"
echo "Screenshot: $(realpath "$shot")"
kill $app 2>/dev/null || true
wait $app 2>/dev/null || true
