#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, clang++ with ASan and UBSan) and runs them from their
# committed seed corpora (fuzz/corpus/<target>). New inputs go to BUILD/corpus/<target>, crashing
# or slow inputs to BUILD/artifacts/<target>/ (copy a reduced one to tests/ as a regression
# fixture); each run's log is BUILD/logs/<target>.log and ends with its execution count.
#
#   scripts/fuzz.sh [TARGET] [SECONDS] [-- FUZZER ARGS]   one target (default json_document, 60 s)
#   scripts/fuzz.sh --all [--minutes N | --seconds N]     every target, in parallel (default 10 min)
#   scripts/fuzz.sh --list                                the targets
# Environment: NB_FUZZ_BUILD (default build/fuzz), NB_FUZZ_JOBS (parallel runs, default: the
# number of targets, at most the number of cores).
# Exit status: 0 when no run found a crash, 1 otherwise (the summary names the artifacts).
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(json_document document_loader preference_store pointer_script level_start_text
    game_options)
build="${NB_FUZZ_BUILD:-build/fuzz}"

declare -A max_len=([json_document]=8192 [document_loader]=8192 [preference_store]=8192
    [pointer_script]=4096 [level_start_text]=4096 [game_options]=1024)
declare -A dict=([json_document]=fuzz/json.dict [document_loader]=fuzz/document_loader.dict
    [preference_store]=fuzz/json.dict)

usage() {
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
}

all=0
seconds=""
target=""
extra=()
while [[ $# -gt 0 ]]; do
    case "$1" in
    --all) all=1 ;;
    --minutes) [[ $# -ge 2 ]] || usage; seconds=$(($2 * 60)); shift ;;
    --seconds) [[ $# -ge 2 ]] || usage; seconds=$2; shift ;;
    --list) printf '%s\n' "${targets[@]}"; exit 0 ;;
    --help | -h) usage ;;
    --) shift; extra=("$@"); break ;;
    -*) extra+=("$1") ;; # a fuzzer flag such as -jobs=4
    *)
        if [[ -z "$target" && ! "$1" =~ ^[0-9]+$ ]]; then target=$1
        elif [[ "$1" =~ ^[0-9]+$ ]]; then seconds=$1
        else usage
        fi ;;
    esac
    shift
done

if [[ $all -eq 1 ]]; then
    run=("${targets[@]}")
    seconds="${seconds:-600}"
else
    run=("${target:-json_document}")
    seconds="${seconds:-60}"
fi
for t in "${run[@]}"; do
    [[ " ${targets[*]} " == *" $t "* ]] || { echo "fuzz.sh: no target \"$t\" (see --list)" >&2; exit 2; }
done

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="${CXX:-clang++}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "${run[@]/%/_fuzz}"

one() {
    local t=$1
    mkdir -p "$build/corpus/$t" "$build/artifacts/$t" "$build/logs"
    local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
        -max_len="${max_len[$t]}" -artifact_prefix="$build/artifacts/$t/" -print_final_stats=1)
    [[ -n "${dict[$t]:-}" ]] && args+=(-dict="${dict[$t]}")
    "$build/${t}_fuzz" "${args[@]}" "${extra[@]}" "$build/corpus/$t" "fuzz/corpus/$t" \
        >"$build/logs/$t.log" 2>&1
}

# The preference store fuzzer writes and flushes a file per input: a memory-backed folder keeps
# it from wearing the disk and runs it many times faster.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
jobs="${NB_FUZZ_JOBS:-$(nproc)}"
status=0
pids=()
for t in "${run[@]}"; do
    while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do wait -n || true; done
    one "$t" &
    pids+=("$!:$t")
done
for entry in "${pids[@]}"; do
    pid=${entry%%:*}
    t=${entry#*:}
    if wait "$pid"; then result=ok; else result=CRASH; status=1; fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$t.log" | tail -1)
    printf '%-18s %-5s %12s executions in %s s  (log %s)\n' "$t" "$result" "${runs:-?}" \
        "$seconds" "$build/logs/$t.log"
    if [[ $result != ok ]]; then
        ls "$build/artifacts/$t/" 2>/dev/null | sed "s|^|    artifact: $build/artifacts/$t/|"
    fi
done
exit $status
