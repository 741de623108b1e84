#!/usr/bin/env bash
# The clang build folder build-fuzz/ that the fuzzing scripts share:
# libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer, clang
# installed with apt-get when it is missing.
#
# Usage (from the project root): tools/fuzz-build.sh TARGET
set -euo pipefail
target=${1:?usage: tools/fuzz-build.sh TARGET}

if ! command -v clang++ >/dev/null; then
  apt-get update && apt-get install -y clang
fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DANYMAXSAT_FUZZ=ON -DANYMAXSAT_BUILD_BENCH=OFF -DANYMAXSAT_BUILD_SHARED=OFF >/dev/null
cmake --build build-fuzz --target "$target" -j "$(nproc)"
