#!/bin/sh
# Wrenfold in a real X server (Xvfb), driven with xdotool: two files opened, the program ended
# and started again finds both open with their caret positions; a replace through the replace
# dialog, typed and tapped as a user does, changes every match and is saved.
set -u
exe="$1"
if [ -z "${WF_IN_XVFB:-}" ]; then
    WF_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 800x800x24" "$0" "$@"
fi
tmp=$(mktemp -d)
home="$tmp/home"
work="$tmp/work"
mkdir -p "$work" "$home"
pid=
trap '[ -n "$pid" ] && kill -KILL $pid 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "$1"; exit 1; }
. "$(dirname "$0")/xvfb_program.sh"
stop() {
    kill -TERM $pid
    wait_exit
}
# The documents open at exit as recent.rct keeps them (UTF-16), one per line after the header.
documents() { iconv -f UTF-16LE -t UTF-8 "$home/recent.rct" | grep 'txt[01][01][0-3] '; }
goto_line() {
    xdotool key ctrl+g
    sleep 0.8
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
    sleep 0.6
}

# The open documents are to be remembered.
printf 'TabSize = 2\nWordWrap = 0\nStatBar = 0\nActiveList = 1\nSmartInput = 0\nProgressBar = 1\nRecentNumber = 10\nCaretPos = 1\nWordWrapType = 0' >"$home/main.ini"
printf 'FaceName = Tahoma\nCharSet = 0\nClipPrecision = 0\nEscapement = 0\nHeight = 10\nItalic = 0\nOrientation = 0\nOutPrecision = 0\nPitchAndFamily = 2\nQuality = 1\nStrikeOut = 0\nUnderline = 0\nWeight = 300\nWidth = 0\nLeftIndent = 0\n' >"$home/font.ini"
i=0
while [ $i -lt 40 ]; do echo "line $i"; i=$((i + 1)); done >"$work/a.txt"
printf 'one\ntwo\nthree\n' >"$work/b b.txt"

# 1. Two files, each with the caret somewhere else; the second is current at exit.
start "$work/a.txt"
wait_title '^a.txt'
goto_line 30
xdotool key End
xdotool key ctrl+o
sleep 1
xdotool mousemove --window "$wid" 260 535 click 1 # the name field of the open dialog
xdotool type --delay 10 "$work/b b.txt"
xdotool key Return
wait_title '^b b.txt'
goto_line 2
xdotool key Right Right
stop
first=$(documents)
[ "$(echo "$first" | wc -l)" -eq 2 ] || fail "recent.rct keeps: $first"
echo "$first" | grep -q "^$work/a.txt[01][01][0-3] [0-9]* [0-9]* 7 30$" || fail "a.txt kept as: $first"
echo "$first" | grep -q "^$work/b b.txt[01][01][0-3] 0 0 2 2$" || fail "b b.txt kept as: $first"

# 2. Started again: both are back, b b.txt current, each caret where it was.
start
wait_title '^b b.txt'
stop
[ "$(documents)" = "$first" ] || fail "after a restart: $(documents)"

# 3. Replace all through the replace dialog, then save.
printf 'cat Cat dog cat\n' >"$work/c.txt"
start "$work/c.txt"
wait_title '^c.txt'
xdotool key ctrl+h
sleep 1
xdotool type --delay 20 "cat"
xdotool key Tab Tab # over "Заменить" to the replacement
fixed_keys "пёс"
xdotool type --delay 20 "пёс"
xdotool key Tab space # "Зам. всё"
sleep 1
xdotool key Return # "Всего заменено: 3"
sleep 0.6
xdotool key Escape # the dialog goes
xdotool key ctrl+s
sleep 1
stop
printf 'пёс пёс dog пёс\r\n' | iconv -f UTF-8 -t CP1251 | cmp -s - "$work/c.txt" ||
    fail "c.txt holds: $(iconv -f CP1251 -t UTF-8 "$work/c.txt")"
echo "ok"
