#!/usr/bin/env bash
# Fails, listing each offending line, when an include in src/ crosses the layers of
# ARCHITECTURE.md: platform <- records <- text <- editing <- editor, and the shell, the
# configuration, the script driver and the entry point reach the editor only through its
# messages (editor/editor_api.h, records/edm.h).
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}
cd "$src"

messages='editor/editor_api\.h|records/edm\.h'
# The project headers each folder may include (an extended regular expression).
allowed() {
    case "$1" in
    platform) echo 'platform/' ;;
    records) echo 'platform/types\.h|records/' ;;
    text) echo 'platform/|records/|text/' ;;
    editing) echo 'platform/|records/|text/|editing/' ;;
    editor) echo 'platform/|records/|text/|editing/|editor/' ;;
    resources) echo 'platform/|resources/' ;;
    config) echo "platform/|resources/|config/|$messages" ;;
    shell) echo "platform/|resources/|config/|shell/|$messages" ;;
    script) echo "platform/|script/|$messages" ;;
    app) echo "platform/|resources/|config/|shell/|script/|app/|$messages" ;;
    *) echo '' ;;
    esac
}

failed=0
report() {
    echo "$1: $2" >&2
    failed=1
}

while IFS= read -r file; do
    layer=${file%%/*}
    if [[ "$file" != */* ]]; then
        continue
    fi
    ok=$(allowed "$layer")
    if [[ -z "$ok" ]]; then
        report "$file" "a folder that has no place in the layers yet"
        continue
    fi
    while IFS=: read -r line text; do
        if [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
            header=${BASH_REMATCH[1]}
            if [[ "$layer" != platform && "$header" == platform/internal/* ]]; then
                report "$file:$line" "includes $header, the platform's own internals"
            elif ! [[ "$header" =~ ^($ok) ]]; then
                report "$file:$line" "includes $header, which $layer/ may not use"
            fi
        elif [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
            header=${BASH_REMATCH[1]}
            # Outside the platform only the C++ standard library (names without an extension
            # or a folder) and the compiler's vector intrinsics, which are part of the
            # language implementation and not of the system.
            if [[ "$layer" != platform && "$header" =~ [./] && ! "$header" =~ ^[a-z]*intrin\.h$ ]]; then
                report "$file:$line" "includes <$header>, a system or third-party header"
            fi
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

files=$(find . -name '*.h' -o -name '*.cpp' | wc -l)
if [[ $files -eq 0 ]]; then
    echo "check_layers: no sources found in $src" >&2
    exit 1
fi
if [[ $failed -ne 0 ]]; then
    echo "check_layers: includes cross the layers (see ARCHITECTURE.md and README.md)" >&2
    exit 1
fi
echo "check_layers: every include in $files files keeps to its layer"
