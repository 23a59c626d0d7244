#!/bin/sh
# Without a display the program says so in one line and exits non-zero.
exe="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$exe" --home "$home" 2>&1 </dev/null)
code=$?
[ "$code" -ne 0 ] || { echo "expected a failure, got exit 0"; exit 1; }
echo "$out" | grep -q "cannot open a window" || { echo "unexpected output: $out"; exit 1; }
[ "$(echo "$out" | wc -l)" -eq 1 ] || { echo "more than one line: $out"; exit 1; }
echo "ok: $out"
