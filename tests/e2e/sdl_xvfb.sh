#!/bin/sh
# Runs the desktop program in a real X server (Xvfb): the window appears, takes a click and
# typed text; a signal asking it to end goes through its close path (the save prompt):
# cancelling the prompt keeps the program, answering "Нет" to the next one ends it.
set -u
exe="$1"
if [ -z "${WF_IN_XVFB:-}" ]; then
    WF_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 800x800x24" "$0" "$@"
fi
home=$(mktemp -d)
"$exe" --size 480x640 --home "$home" &
pid=$!
trap 'kill -KILL $pid 2>/dev/null; rm -rf "$home"' EXIT
wid=$(timeout 20 xdotool search --sync --onlyvisible --class '^wrenfold$' | head -n 1)
[ -n "$wid" ] || { echo "no window appeared"; exit 1; }
xdotool mousemove --window "$wid" 100 200 click 1
xdotool type --delay 20 "hello"
# The typing has reached the document once the title shows it modified (slow under sanitizers).
i=0
until xdotool getwindowname "$wid" | grep -q '\*'; do
    [ $i -lt 100 ] || { echo "the typing never showed: $(xdotool getwindowname "$wid")"; exit 1; }
    sleep 0.1
    i=$((i + 1))
done
kill -TERM $pid
sleep 1
kill -0 $pid 2>/dev/null || { echo "the program ended without asking to save"; exit 1; }
# "Отмена" (Escape) keeps the program and the document.
xdotool key --window "$wid" Escape
sleep 1
kill -0 $pid 2>/dev/null || { echo "the program ended after the prompt was cancelled"; exit 1; }
xdotool getwindowname "$wid" | grep -q '\*' || { echo "the document was lost: $(xdotool getwindowname "$wid")"; exit 1; }
kill -HUP $pid
sleep 1
kill -0 $pid 2>/dev/null || { echo "the program ended without asking to save again"; exit 1; }
xdotool key --window "$wid" Tab Return
i=0
while kill -0 $pid 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
if kill -0 $pid 2>/dev/null; then echo "the program did not exit"; exit 1; fi
wait $pid
code=$?
[ $code -eq 0 ] || { echo "exit code $code"; exit 1; }
echo "ok"
