#!/usr/bin/env bash
# The incremental IPAMIR workload: 200 solves with the state kept (the
# start and the learnt clauses, or the start only) against afresh
# (bench/library/IpamirWorkload.cpp), the last answer checked by
# tools/check-result.
#   bash bench/library/ipamir-workload.sh BUILD [SOLVES] [SEED]
set -euo pipefail
build=$1
solves=${2:-200}
seed=${3:-1}
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/library/ipamir_workload" "$solves" "$seed" "$work/last"
"$root/tools/check-result" "$work/last.wcnf" "$work/last.out"
