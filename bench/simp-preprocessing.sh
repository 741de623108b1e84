#!/usr/bin/env bash
# Preprocessing benchmark: elimination time, live variables and clauses
# before and after, and solve times through SimpSolver and the plain Solver
# on the CNF files and on the hard clauses of the large WCNF instances;
# then the scaling run on random 3-CNF of doubling size.
#   bench/simp-preprocessing.sh /work/shared/bench [timeout-seconds]
set -euo pipefail
data=${1:?usage: $0 BENCH_DATA_DIR [timeout]}
timeout=${2:-60}
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target simp_bench >/dev/null
bench=build/bench/simp/simp_bench
# The solver's own comment lines (strategy adaptation) are filtered out.
"$bench" -timeout="$timeout" "$data/cnf" | grep -v '^c'
"$bench" -timeout="$timeout" "$data/large" | grep -v '^c'
"$bench" -timeout="$timeout" -freeze-soft "$data/large" | grep -v '^c'
"$bench" -scaling
