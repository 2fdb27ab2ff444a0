#!/usr/bin/env bash
# Starts the real program on an X display (run under xvfb-run), waits for its
# window, closes it as a window manager would, and expects exit status 0.
# Usage: smoke.sh PROGRAM [MISSING_FILE]: with a file that does not exist on
# the command line, its error box must appear over the window, and closing the
# box must leave the window running.
set -uo pipefail
program=$1
missing=${2-}
here=$(dirname "$0")

QT_QPA_PLATFORM=xcb "$program" ${missing:+"$missing"} &
pid=$!

window=$(timeout 30 xdotool search --sync --name '^Demo 4 Movak$' | head -n 1)
if [ -z "$window" ]; then
    echo "smoke: no window titled 'Demo 4 Movak' appeared" >&2
    kill "$pid" 2>/dev/null
    exit 1
fi
echo "smoke: found window $window titled '$(xdotool getwindowname "$window")'"

if [ -n "$missing" ]; then
    box=$(timeout 30 xdotool search --sync --onlyvisible --name '^Palcut$' | head -n 1)
    if [ -z "$box" ]; then
        echo "smoke: no error box titled 'Palcut' appeared for $missing" >&2
        kill "$pid" 2>/dev/null
        exit 1
    fi
    echo "smoke: error box $box appeared for $missing"
    python3 "$here/close_window.py" "$box" || { kill "$pid"; exit 1; }
    for _ in $(seq 1 100); do
        xdotool search --onlyvisible --name '^Palcut$' >/dev/null || break
        sleep 0.1
    done
    if xdotool search --onlyvisible --name '^Palcut$' >/dev/null; then
        echo "smoke: the error box did not close" >&2
        kill "$pid"
        exit 1
    fi
    if ! kill -0 "$pid" 2>/dev/null || ! xdotool getwindowname "$window" >/dev/null 2>&1; then
        echo "smoke: the window did not stay after the error box" >&2
        exit 1
    fi
fi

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
