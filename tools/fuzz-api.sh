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

if ! command -v clang++ >/dev/null; then
  apt-get update && apt-get install -y clang
fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DANYMAXSAT_FUZZ=ON -DANYMAXSAT_BUILD_BENCH=OFF -DANYMAXSAT_BUILD_SHARED=OFF >/dev/null
cmake --build build-fuzz --target api_fuzzer -j "$(nproc)"

corpus=build-fuzz/api-corpus
mkdir -p "$corpus" build-fuzz/api-findings
cp tests/library/fuzz/corpus/* "$corpus"/
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
parallel=()
[ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
cd build-fuzz
tests/library/api_fuzzer api-corpus -max_total_time=$((minutes * 60)) -max_len=2048 -rss_limit_mb=4096 \
  -timeout=20 -artifact_prefix=api-findings/ "${parallel[@]}"
