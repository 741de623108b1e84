#!/usr/bin/env bash
# Builds the release configuration (the product) and the checking
# configuration (AddressSanitizer, UndefinedBehaviorSanitizer, assertions on)
# side by side and runs every test: all of them in the release build, the
# unit tests in the checking build.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
      -DANYMAXSAT_SANITIZE=ON -DANYMAXSAT_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest --output-on-failure -j "$jobs" -L unit)
