#!/usr/bin/env bash
# Runs the libFuzzer harnesses built in $FUZZ_BUILD (default build-fuzz), one at a time.
#   fuzz.sh smoke SECONDS   each target replays its seed corpus and fuzzes for SECONDS with a
#                           fixed seed and a throw-away corpus; any finding fails the run
#   fuzz.sh long SECONDS    each target fuzzes for SECONDS with a random seed, growing its
#                           corpus in $FUZZ_BUILD/corpus/<name> (edm with inputs up to 4 KB)
# Findings are written to $FUZZ_BUILD/artifacts/<name>/; each target's output goes to
# $FUZZ_BUILD/fuzz-<name>.log. The last lines give per target the executions, executions per
# second, corpus size and coverage. FUZZ_TARGETS limits the run to some targets.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:?usage: fuzz.sh smoke|long SECONDS}
seconds=${2:?usage: fuzz.sh smoke|long SECONDS}
build=${FUZZ_BUILD:-build-fuzz}
targets=${FUZZ_TARGETS:-file_roundtrip build_lines edm registry options recent_file quick_insert config_main config_font config_external}

status=0
summary=()
for t in $targets; do
    bin=$build/fuzz/fuzz_$t
    artifacts=$build/artifacts/$t
    log=$build/fuzz-$t.log
    mkdir -p "$artifacts"
    opts=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -print_final_stats=1
          -artifact_prefix="$artifacts/")
    if [[ $mode == smoke ]]; then
        work=$(mktemp -d)
        opts+=(-seed=1)
    else
        work=$build/corpus/$t
        mkdir -p "$work"
        # Message sequences grow slowly from short inputs; long runs let them be long.
        [[ $t == edm ]] && opts+=(-max_len=4096)
    fi
    echo "fuzz: $t for ${seconds}s (log: $log)"
    if "$bin" "${opts[@]}" "$work" "fuzz/corpus/$t" >"$log" 2>&1; then
        result=ok
    else
        result=FAILED
        status=1
        echo "fuzz: $t found a fault; the end of its log:" >&2
        tail -n 60 "$log" >&2
    fi
    [[ $mode == smoke ]] && rm -rf "$work"
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    done_line=$(grep -E '^#[0-9]+[[:space:]]+(DONE|INITED)' "$log" | tail -n 1 || true)
    cov=$(sed -nE 's/.*cov: ([0-9]+).*/\1/p' <<<"$done_line")
    ft=$(sed -nE 's/.*ft: ([0-9]+).*/\1/p' <<<"$done_line")
    corp=$(sed -nE 's/.*corp: ([0-9]+\/[0-9]+[a-zA-Z]*).*/\1/p' <<<"$done_line")
    summary+=("$(printf '%-15s %-6s execs %-9s execs/s %-6s corpus %-12s cov %-6s ft %s' \
        "$t" "$result" "${execs:-?}" "${rate:-?}" "${corp:-?}" "${cov:-?}" "${ft:-?}")")
done
echo "fuzz: summary ($mode, ${seconds}s per target)"
printf '  %s\n' "${summary[@]}"
exit $status
