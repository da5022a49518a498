#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, clang++ with ASan and UBSan) with the fuzz preset's
# settings and runs them from their committed seed corpora (fuzz/corpus/<target>). The targets
# are the ones the build has (BUILD/fuzz_targets.txt, written by fuzz/CMakeLists.txt), so a new
# target needs no line here. New inputs go to BUILD/corpus/<target>, crashing
# or slow inputs to BUILD/artifacts/<target>/ (copy a reduced one to tests/ as a regression
# fixture); each run's log is BUILD/logs/<target>.log and ends with its execution count.
#
#   scripts/fuzz.sh [TARGET] [SECONDS] [-- FUZZER ARGS]   one target (default json_document, 60 s)
#   scripts/fuzz.sh --all [--minutes N | --seconds N]     every target, in parallel (default 10 min)
#   scripts/fuzz.sh --list                                the targets
# Environment: NB_FUZZ_BUILD (default build/fuzz, the preset's folder), NB_FUZZ_JOBS (parallel
# runs, default: the number of cores), NB_FUZZ_BUILD_JOBS (build jobs, default: CMake's).
# Exit status: 0 when no run found a crash, 1 otherwise (the summary names the artifacts).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${NB_FUZZ_BUILD:-build/fuzz}"

# Inputs longer than these are not tried (4096 bytes for a target not named); a target without a
# dictionary here uses fuzz/<target>.dict when there is one.
declare -A max_len=([json_document]=8192 [document_loader]=8192 [preference_store]=8192
    [pointer_script]=4096 [level_start_text]=4096 [game_options]=1024 [balance_options]=1024)
declare -A dict=([json_document]=fuzz/json.dict [preference_store]=fuzz/json.dict)

usage() {
    sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
}

all=0
list=0
seconds=""
target=""
extra=()
while [[ $# -gt 0 ]]; do
    case "$1" in
    --all) all=1 ;;
    --minutes) [[ $# -ge 2 ]] || usage; seconds=$(($2 * 60)); shift ;;
    --seconds) [[ $# -ge 2 ]] || usage; seconds=$2; shift ;;
    --list) list=1 ;;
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

# The preset's configuration in whichever folder: the source is the whole tree, as for
# `cmake --preset fuzz`, so the script and the preset can share build/fuzz. A folder configured
# from fuzz/ alone by an earlier version of this script is configured afresh.
if [[ -f "$build/CMakeCache.txt" ]] &&
    ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$PWD" "$build/CMakeCache.txt"; then
    echo "fuzz.sh: $build was configured from another source folder; configuring it afresh" >&2
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake --preset fuzz -B "$build" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" >/dev/null
mapfile -t targets < <(cut -d' ' -f1 "$build/fuzz_targets.txt")
declare -A exe=()
while read -r name file; do exe[$name]=$file; done <"$build/fuzz_targets.txt"
if [[ $list -eq 1 ]]; then printf '%s\n' "${targets[@]}"; exit 0; fi

if [[ $all -eq 1 ]]; then
    run=("${targets[@]}")
    seconds="${seconds:-600}"
else
    run=("${target:-json_document}")
    seconds="${seconds:-60}"
fi
for t in "${run[@]}"; do
    [[ -n "${exe[$t]:-}" ]] || { echo "fuzz.sh: no target \"$t\" (see --list)" >&2; exit 2; }
done
cmake --build "$build" ${NB_FUZZ_BUILD_JOBS:+-j "$NB_FUZZ_BUILD_JOBS"} --target "${run[@]/%/_fuzz}"

one() {
    local t=$1
    mkdir -p "$build/corpus/$t" "$build/artifacts/$t" "$build/logs"
    local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
        -max_len="${max_len[$t]:-4096}" -artifact_prefix="$build/artifacts/$t/"
        -print_final_stats=1)
    local words="${dict[$t]:-fuzz/$t.dict}"
    [[ -f "$words" ]] && args+=(-dict="$words")
    local seeds=("$build/corpus/$t")
    [[ -d "fuzz/corpus/$t" ]] && seeds+=("fuzz/corpus/$t")
    "${exe[$t]}" "${args[@]}" "${extra[@]}" "${seeds[@]}" >"$build/logs/$t.log" 2>&1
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
