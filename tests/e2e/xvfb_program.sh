# Sourced by the Xvfb tests of the real program: start it and find its window, read and wait for
# its title, wait for it to end. The caller sets exe and home and defines fail.
start() {
    "$exe" --size 480x640 --home "$home" "$@" &
    pid=$!
    wid=$(timeout 20 xdotool search --sync --onlyvisible --class '^wrenfold$' | head -n 1)
    [ -n "$wid" ] || fail "no window appeared"
    sleep 1
}
title() { xdotool getwindowname "$wid"; }
wait_title() {
    i=0
    until title | grep -q "$1"; do
        [ $i -lt 150 ] || fail "title is '$(title)', expected $1"
        sleep 0.1
        i=$((i + 1))
    done
}
wait_exit() {
    i=0
    while kill -0 $pid 2>/dev/null && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); done
    kill -0 $pid 2>/dev/null && fail "the program did not exit"
    wait $pid || fail "exit code $?"
    pid=
}

# Gives every letter of $1 beyond ASCII a free key of its own, so that xdotool types it through
# that key: left to itself, xdotool remaps one spare key for each such letter, and on a busy
# machine the next remap can overtake the program reading the last letter.
fixed_keys() {
    free=$(xmodmap -pke | awk 'NF == 3 { print $2 }')
    for hex in $(printf '%s' "$1" | iconv -f UTF-8 -t UTF-32BE | od -An -tx1 -v | tr -d ' \n' |
        fold -w 8); do
        [ $((0x$hex)) -lt 128 ] && continue
        key=${free%%[!0-9]*}
        [ -n "$key" ] || fail "no free key left for U+$hex"
        free=${free#"$key"}
        free=${free#?}
        xmodmap -e "keycode $key = U$(printf '%04X' $((0x$hex)))"
    done
}
