#!/usr/bin/env bash
# run-headless.sh PROGRAM SCREENSHOT.png
# Starts PROGRAM on a private Xvfb display, waits for its main window, writes a
# screenshot of that window and closes the program (SIGTERM, which it handles
# as a normal close). Exits non-zero if the window never appears or the
# program does not end with exit code 0.
set -euo pipefail
program="$1"; shot="$2"

# Xvfb picks a free display number itself and reports it on the pipe.
fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r -t 10 number <"$fifo" || { echo "Xvfb did not start." >&2; exit 1; }
export DISPLAY=":$number"
export QT_QPA_PLATFORM=xcb
# A private runtime directory when the session has none (mktemp -d is 0700).
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d); export XDG_RUNTIME_DIR
  trap 'kill $xvfb 2>/dev/null || true; rm -f "$fifo"; rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

"$program" &
app=$!
window=""
for _ in $(seq 150); do
  window=$(xwininfo -root -tree 2>/dev/null | awk '/"Form3"/ {print $1; exit}')
  [ -n "$window" ] && break
  if ! kill -0 $app 2>/dev/null; then break; fi
  sleep 0.1
done
if [ -z "$window" ]; then
  status=0; wait $app || status=$?
  echo "The program ended (exit code $status) without showing its window." >&2
  exit 1
fi
sleep 1.5   # let the first paint and the background icons settle
import -window "$window" "$shot"
echo "Screenshot: $(realpath "$shot")"
kill -TERM $app
status=0; wait $app || status=$?
if [ "$status" != 0 ]; then
  echo "The program ended with exit code $status." >&2
  exit 1
fi
