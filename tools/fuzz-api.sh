#!/usr/bin/env bash
# Fuzzes the clause input of the C++ API (tests/library/fuzz/ApiFuzzer.cpp)
# with libFuzzer, in the same clang build folder as tools/fuzz-reader.sh.
#
# Usage: tools/fuzz-api.sh MINUTES [JOBS]
#
# Crashing inputs land in build-fuzz/api-findings/; after fixing the fault,
# copy each into tests/library/fuzz/corpus/ under a name that says what it
# exercises, so that the replay test keeps running it.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:?usage: tools/fuzz-api.sh MINUTES [JOBS]}
jobs=${2:-1}

tools/fuzz-build.sh api_fuzzer

corpus=build-fuzz/api-corpus
mkdir -p "$corpus" build-fuzz/api-findings
cp tests/library/fuzz/corpus/* "$corpus"/
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
parallel=()
[ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
cd build-fuzz
tests/library/api_fuzzer api-corpus -max_total_time=$((minutes * 60)) -max_len=2048 -rss_limit_mb=4096 \
  -timeout=20 -artifact_prefix=api-findings/ "${parallel[@]}"
