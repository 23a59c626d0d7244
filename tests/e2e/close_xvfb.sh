#!/bin/sh
# The real program in a real X server: typed text, then the window manager's close button;
# the program's save prompt appears on the device screen, Enter answers "Да", the save dialog
# takes a name, the file is written and the program ends with 0.
set -u
exe="$1"
if [ -z "${WF_IN_XVFB:-}" ]; then
    WF_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 800x800x24" "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
"$exe" --home "$tmp/home" --size 480x640 &
pid=$!
trap 'kill $pid 2>/dev/null; rm -rf "$tmp"' EXIT
wid=$(timeout 20 xdotool search --sync --onlyvisible --class '^wrenfold$' | head -n 1)
[ -n "$wid" ] || { echo "no window appeared"; exit 1; }
xdotool mousemove --window "$wid" 200 200 click 1
xdotool type --delay 20 "closing"
sleep 0.3
python3 "$here/wm_close.py" "$wid" || exit 1
sleep 0.5
kill -0 $pid 2>/dev/null || { echo "the program ended without asking"; exit 1; }
xdotool key --window "$wid" Return
sleep 0.5
xdotool type --delay 20 "$tmp/closed.txt"
xdotool key --window "$wid" Return
i=0
while kill -0 $pid 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
if kill -0 $pid 2>/dev/null; then echo "the program did not end"; exit 1; fi
wait $pid
code=$?
[ $code -eq 0 ] || { echo "exit code $code"; exit 1; }
[ "$(cat "$tmp/closed.txt" 2>/dev/null)" = "closing" ] || { echo "the file holds: $(cat "$tmp/closed.txt" 2>&1)"; exit 1; }
echo "ok"
