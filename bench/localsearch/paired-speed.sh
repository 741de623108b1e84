#!/usr/bin/env bash
# Compares the local search speed of two builds on a shared, loaded machine.
# Runs one after the other vary by 10-30 % with the load of the moment, far
# more than most speed changes, so the two builds run at the same time, each
# pinned to its own core, and then again with the cores swapped: both see the
# same load and the same two cores. For every instance file it prints the
# best Mvisits/s of each build and the geometric mean of the per-pair ratios
# new / reference (above 1: the new build is faster).
# Usage: bench/localsearch/paired-speed.sh REFERENCE_BUILD NEW_BUILD SECONDS ROUNDS FILE...
# (a build directory holds bench/localsearch/localsearch_speed).
# Environment: CORES (two core numbers, default "3 10").
set -euo pipefail
reference=$1/bench/localsearch/localsearch_speed
candidate=$2/bench/localsearch/localsearch_speed
seconds=$3
rounds=$4
shift 4
read -r firstCore secondCore <<< "${CORES:-3 10}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'file\treference\tnew\tmean ratio\n'
for file in "$@"; do
  bestReference=0
  bestNew=0
  logSum=0
  pairs=0
  for ((round = 0; round < rounds; ++round)); do
    for swap in 0 1; do
      referenceCore=$firstCore
      newCore=$secondCore
      if [ "$swap" = 1 ]; then referenceCore=$secondCore; newCore=$firstCore; fi
      taskset -c "$referenceCore" "$reference" "$file" "$seconds" | cut -f8 > "$work/reference" &
      taskset -c "$newCore" "$candidate" "$file" "$seconds" | cut -f8 > "$work/new" &
      wait
      read -r a < "$work/reference"
      read -r b < "$work/new"
      bestReference=$(awk -v x="$a" -v y="$bestReference" 'BEGIN { print (x > y) ? x : y }')
      bestNew=$(awk -v x="$b" -v y="$bestNew" 'BEGIN { print (x > y) ? x : y }')
      logSum=$(awk -v s="$logSum" -v x="$a" -v y="$b" 'BEGIN { print s + log(y / x) }')
      pairs=$((pairs + 1))
    done
  done
  printf '%s\t%s\t%s\t%s\n' "$(basename "$file")" "$bestReference" "$bestNew" \
    "$(awk -v s="$logSum" -v n="$pairs" 'BEGIN { printf "%.3f", exp(s / n) }')"
done
