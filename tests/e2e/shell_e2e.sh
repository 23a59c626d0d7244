#!/bin/sh
# Wrenfold itself in a real X server (Xvfb), driven as a user does with xdotool: type Russian and
# Latin text, save it through the "Файл" menu and the file dialog, quit through the menu, start
# again with the file on the command line and find the text there; a second start hands its
# file (a relative path) to the running program and ends.
set -u
exe=$(readlink -f "$1")
if [ -z "${WF_IN_XVFB:-}" ]; then
    WF_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 800x800x24" "$0" "$@"
fi
tmp=$(mktemp -d)
home="$tmp/home"
work="$tmp/work"
mkdir -p "$work"
pid=
trap '[ -n "$pid" ] && kill -KILL $pid 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "$1"; exit 1; }
# Positions in the 480x640 screen (the desktop window shows it at scale 1).
file_button() { xdotool mousemove --window "$wid" 110 627 click 1; sleep 1; }
. "$(dirname "$0")/xvfb_program.sh"

# 1. Type, save through the menu and the file dialog, quit through the menu.
start
xdotool mousemove --window "$wid" 200 200 click 1
fixed_keys "Привет"
xdotool type --delay 60 "Привет, world"
wait_title 'Untitled \*'
file_button
xdotool key Down Down Down Down Down Return # "Сохранить": the untitled document asks for a name
sleep 1.5
xdotool key ctrl+a
xdotool type --delay 10 "$work/note.txt"
xdotool key Return
wait_title '^note.txt — Wrenfold$'
[ -s "$work/note.txt" ] || fail "nothing was saved"
file_button
xdotool key Up Return # "Выход"
wait_exit

# 2. The file on the command line; its text is copied into a new document and saved beside it.
start "$work/note.txt"
wait_title '^note.txt — Wrenfold$'
xdotool key ctrl+a ctrl+c ctrl+n ctrl+v
wait_title '^Untitled1 \*'
xdotool key ctrl+s
sleep 1.5
xdotool key ctrl+a
xdotool type --delay 10 "$work/copy.txt"
xdotool key Return
wait_title '^copy.txt — Wrenfold$'
cmp -s "$work/note.txt" "$work/copy.txt" || fail "the text came back different"
printf 'Привет, world' | iconv -f UTF-8 -t CP1251 | cmp -s - "$work/note.txt" ||
    fail "note.txt does not hold the typed text in the ANSI code page: $(iconv -f CP1251 -t UTF-8 "$work/note.txt")"

# 3. A second start with a relative path hands it over and ends at once.
printf 'second' >"$work/other.txt"
(cd "$work" && timeout 10 "$exe" --home "$home" other.txt) || fail "the second start failed"
wait_title '^other.txt — Wrenfold$'
[ "$(xdotool search --onlyvisible --class '^wrenfold$' | wc -l)" -eq 1 ] || fail "a second window"
kill -TERM $pid
wait_exit
echo "ok"
