#!/usr/bin/env bash
# Fails, naming every file, when a tracked C++ file differs from what clang-format makes of it
# with the repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.cc' '*.hpp')
if [[ ${#files[@]} -eq 0 ]]; then
    echo "check_format: no C++ files tracked" >&2
    exit 1
fi
drifted=()
for f in "${files[@]}"; do
    clang-format --style=file "$f" | cmp -s - "$f" || drifted+=("$f")
done
if [[ ${#drifted[@]} -ne 0 ]]; then
    echo "check_format: ${#drifted[@]} of ${#files[@]} files differ from .clang-format" \
        "(run clang-format -i on them):" >&2
    printf '  %s\n' "${drifted[@]}" >&2
    exit 1
fi
echo "check_format: all ${#files[@]} C++ files follow .clang-format"
