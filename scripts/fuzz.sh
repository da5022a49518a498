#!/usr/bin/env bash
# Builds the JSON document fuzzer with clang++ (libFuzzer, ASan, UBSan) in build/fuzz and runs it
# for the given number of seconds (default 60), starting from the committed seed corpus.
# New inputs go to build/fuzz/corpus; crashing or slow inputs to build/fuzz/artifacts/ (copy a
# reduced one to tests/engine/io/fixtures/ as a regression fixture). Extra arguments go to the
# fuzzer, e.g. scripts/fuzz.sh 600 -jobs=4 -workers=4.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz --target json_document_fuzz
mkdir -p build/fuzz/corpus build/fuzz/artifacts
build/fuzz/json_document_fuzz \
    -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=8192 \
    -dict=fuzz/json.dict -artifact_prefix=build/fuzz/artifacts/ -print_final_stats=1 \
    "$@" build/fuzz/corpus fuzz/corpus/json_document
