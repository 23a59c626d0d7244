#!/bin/sh
# The device shell in a real X server (Xvfb): the input-panel button and its keys (a Cyrillic
# letter included), the taskbar's "ok", a held stylus and a right click, and a window resize.
set -u
demo="$1"
if [ -z "${WF_IN_XVFB:-}" ]; then
    WF_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x1024x24" "$0" "$@"
fi
out=$(mktemp)
dir=$(mktemp -d)
"$demo" "$dir/instances" >"$out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; rm -rf "$out" "$dir"' EXIT
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Wrenfold$' | head -n 1)
[ -n "$wid" ] || { echo "no window appeared"; exit 1; }
fail() { echo "$1"; cat "$out"; exit 1; }
click() { xdotool mousemove --window "$wid" "$1" "$2" click "${3:-1}"; sleep 0.2; }
# Wait for the given output line (a basic regular expression), up to about five seconds.
expect() {
    i=0
    until grep -q "$1" "$out"; do
        [ $i -lt 50 ] || fail "missing: $1"
        sleep 0.1
        i=$((i + 1))
    done
}
# The first clicks may come before the window takes input: tap the window until it answers.
i=0
until grep -q "^gesture 0" "$out"; do
    [ $i -lt 20 ] || fail "the window takes no taps"
    click 300 100
    i=$((i + 1))
done
click 240 627 # the input-panel button
expect "^sip 1 at 0,460,480,614"
click 36 507 # q
click 36 567 # Shift
click 36 507 # Q
click 36 597 # to the Russian layout
click 53 507 # й
click 461 477 # Backspace
expect "^char 8$"
grep "^char" "$out" | tr '\n' ' ' | grep -q "char 113 char 81 char 1081 char 8" || fail "wrong characters"
click 458 13 # the taskbar's "ok"
expect "^command 1$"
xdotool mousemove --window "$wid" 200 200 mousedown 1
sleep 0.9
xdotool mouseup 1
expect "^gesture 1000 after [5-9][0-9][0-9] ms"
click 200 300 3
expect "^gesture 1000 after 0 ms"
xdotool windowsize "$wid" 640 480
expect "^sip 1 at 0,300,640,454"
xdotool key --window "$wid" Escape
i=0
while kill -0 $pid 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
kill -0 $pid 2>/dev/null && fail "the program did not exit"
wait $pid
code=$?
[ $code -eq 0 ] || fail "exit code $code"
echo "ok"
