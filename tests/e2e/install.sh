#!/bin/sh
# Installs the build into a temporary prefix: every file lands in its XDG place, the desktop
# entry is valid, and the installed program runs a script headless from there.
set -u
build="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install: $*"; exit 1; }

cmake --install "$build" --prefix "$tmp/usr" >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "cmake --install failed"; }
for f in bin/wrenfold share/applications/wrenfold.desktop share/mime/packages/wrenfold.xml \
    share/man/man1/wrenfold.1 share/doc/wrenfold/README.md; do
    [ -s "$tmp/usr/$f" ] || fail "$f is missing"
done
for size in 16 22 24 32 48 64 128 256; do
    png="$tmp/usr/share/icons/hicolor/${size}x$size/apps/wrenfold.png"
    [ -s "$png" ] || fail "the ${size}x$size icon is missing"
    # The PNG header's width and height (big-endian, bytes 16..23).
    dims=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')
    [ "$dims" = "0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))" ] ||
        fail "the ${size}x$size icon is $dims"
done
[ -s "$tmp/usr/share/wrenfold/qinsert.txt" ] || fail "the default qinsert.txt is missing"
desktop-file-validate "$tmp/usr/share/applications/wrenfold.desktop" || fail "the desktop entry is not valid"
grep -q '^Exec=wrenfold %f$' "$tmp/usr/share/applications/wrenfold.desktop" || fail "Exec"

# The installed program, headless, in a program folder of its own.
mkdir "$tmp/home"
printf 'type "Установлен"\ncheck text "Установлен"\nmenu "Файл" "Выход"\n' >"$tmp/script"
out=$(env -u DISPLAY "$tmp/usr/bin/wrenfold" --home "$tmp/home" --headless --script "$tmp/script" 2>&1)
code=$?
[ $code -eq 0 ] || fail "the installed program's run ended with $code: $out"
echo "ok"
