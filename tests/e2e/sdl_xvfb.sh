#!/bin/sh
# Runs the desktop program in a real X server (Xvfb): the window appears, takes a click and
# typed text, and closes when asked.
set -u
exe="$1"
if [ -z "${WF_IN_XVFB:-}" ]; then
    WF_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 800x800x24" "$0" "$@"
fi
"$exe" --size 480x640 &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Wrenfold$' | head -n 1)
[ -n "$wid" ] || { echo "no window appeared"; exit 1; }
xdotool mousemove --window "$wid" 100 200 click 1
xdotool type --delay 20 "hello"
sleep 0.3
xdotool key --window "$wid" Escape
i=0
while kill -0 $pid 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
if kill -0 $pid 2>/dev/null; then echo "the program did not exit"; exit 1; fi
wait $pid
code=$?
trap - EXIT
[ $code -eq 0 ] || { echo "exit code $code"; exit 1; }
echo "ok"
