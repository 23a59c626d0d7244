#!/bin/sh
# Runs one end-to-end script on the real program, headless, with a program folder and a working
# folder of its own. The script may use ${WF_TMP} (a fresh folder to write in) and ${WF_DATA}
# (tests/e2e/data). Directives:
#   #!setup COMMAND    a shell command run in ${WF_TMP} before the program starts
#   #!args ...         the program's command line (may name ${WF_TMP})
#   #!status N         the status the run must end with (default 0)
#   #!restart ...      ends one run of the program and starts the next, in the same program
#                      folder, with this command line; the lines after it are the next run's
set -u
exe="$1"
script="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/home" "$tmp/files"
WF_TMP="$tmp/files"
WF_DATA="$(cd "$(dirname "$script")" && pwd)/data"
export WF_TMP WF_DATA
sed -n 's/^#!setup //p' "$script" >"$tmp/setup"
(cd "$WF_TMP" && sh -e "$tmp/setup") || { echo "the setup failed"; exit 1; }
runs=$(($(grep -c '^#!restart' "$script") + 1))
cd "$WF_TMP"
run=1
while [ $run -le $runs ]; do
    # This run's lines in their places, the others' blank, so that reported lines stay true.
    awk -v run=$run '/^#!restart/ { part++ } { print (part + 1 == run ? $0 : "") }' "$script" \
        >"$tmp/run.wfs"
    if [ $run -eq 1 ]; then
        args=$(sed -n 's/^#!args //p' "$script")
    else
        args=$(grep '^#!restart' "$script" | sed -n "$((run - 1))s/^#!restart *//p")
    fi
    expect=$(sed -n 's/^#!status //p' "$tmp/run.wfs")
    eval "set -- $args"
    env -u DISPLAY "$exe" --home "$tmp/home" --headless --script "$tmp/run.wfs" "$@" 2>"$tmp/err"
    code=$?
    sed "s|^$tmp/run.wfs:|$(basename "$script"):|" "$tmp/err"
    [ "$code" -eq "${expect:-0}" ] ||
        { echo "run $run ended with $code, expected ${expect:-0}"; exit 1; }
    run=$((run + 1))
done
echo "ok"
