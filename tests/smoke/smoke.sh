#!/usr/bin/env bash
# Starts the real program on an X display (run under xvfb-run), waits for its
# window, closes it as a window manager would, and expects exit status 0.
set -uo pipefail
program=$1
here=$(dirname "$0")

QT_QPA_PLATFORM=xcb "$program" &
pid=$!

window=$(timeout 30 xdotool search --sync --name '^Demo 4 Movak$' | head -n 1)
if [ -z "$window" ]; then
    echo "smoke: no window titled 'Demo 4 Movak' appeared" >&2
    kill "$pid" 2>/dev/null
    exit 1
fi
echo "smoke: found window $window titled '$(xdotool getwindowname "$window")'"

python3 "$here/close_window.py" "$window" || { kill "$pid"; exit 1; }

# The program must end by itself once its window is closed.
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "smoke: still running 10 s after its window was closed" >&2
    kill "$pid"
    exit 1
fi
wait "$pid"
status=$?
echo "smoke: exit status $status"
exit "$status"
