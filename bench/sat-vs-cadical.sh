#!/usr/bin/env bash
# Compares build/cnf-solve with CaDiCaL on every instance of a CNF benchmark
# directory (default /work/shared/bench/cnf) whose MANIFEST.tsv gives the
# expected answers. Every answer is checked by tools/check-cnf-model.py.
#
#   bash bench/sat-vs-cadical.sh [DATA_DIR] [TIME_CAP_SECONDS]
#
# Prints per instance both wall-clock times, their ratio, the conflicts of
# both solvers, the conflicts per second and the propagations per second of
# both, then the totals.
# cnf-solve stops itself at the cap (its own wall-clock limit, checked
# between restarts) and still reports its conflicts; CaDiCaL stops at the
# cap as well. Both count with their time.
#
# CADICAL_OPTIONS passes options to CaDiCaL, for example
#   CADICAL_OPTIONS=--unsat bash bench/sat-vs-cadical.sh
# compares with CaDiCaL restricted to its focused mode (no stabilising
# phases), which is closest to the restart policy of cnf-solve.
#
# CNF_SOLVE_OPTIONS passes options to cnf-solve, for example
#   CNF_SOLVE_OPTIONS="-cdclmode 1" bash bench/sat-vs-cadical.sh
# measures its second configuration, and CNF_SOLVE names another build of
# cnf-solve than build/cnf-solve.
set -uo pipefail
cd "$(dirname "$0")/.."
data=${1:-/work/shared/bench/cnf}
cap=${2:-300}
solver=${CNF_SOLVE:-build/cnf-solve}
checker=tools/check-cnf-model.py

[ -x "$solver" ] || { echo "build $solver first (cmake --build build)" >&2; exit 1; }
if ! command -v cadical >/dev/null; then
  (apt-get update -qq && apt-get install -y -qq cadical) >/dev/null 2>&1 ||
    { echo "cannot install cadical" >&2; exit 1; }
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall-clock seconds of one run, its output in $2.
timed() {
  local out=$1; shift
  local start end
  start=$(date +%s.%N)
  timeout "$((cap + 30))" "$@" >"$out" 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

cadical_options=${CADICAL_OPTIONS:-}
ours_options=${CNF_SOLVE_OPTIONS:-}

printf "%-48s %6s %9s %9s %7s %10s %10s %9s %9s %9s %9s %s\n" instance answer ours cadical ratio \
  conflicts cad-confl confl/s cad-c/s props/s cad-p/s check
total_ours=0; total_cadical=0; worst=0; failures=0
while IFS=$'\t' read -r name file nvars nclauses result _rest; do
  [ "$name" = name ] && continue
  path=$data/$file
  # shellcheck disable=SC2086
  ours=$(timed "$work/ours.out" "$solver" -quiet $ours_options -timeout="$cap" "$path")
  # shellcheck disable=SC2086
  theirs=$(timed "$work/cadical.out" cadical $cadical_options -t "$cap" "$path")
  check_ours=$(python3 "$checker" "$path" "$work/ours.out" "$result" | head -1)
  check_theirs=$(python3 "$checker" "$path" "$work/cadical.out" "$result" | head -1)
  [ "$check_ours" = OK ] || failures=$((failures + 1))
  conflicts=$(sed -n 's/^c conflicts \([0-9]*\).*/\1/p' "$work/ours.out")
  cps=$(echo "${conflicts:-0} / $ours" | bc -l)
  cad_conflicts=$(sed -n 's/^c conflicts: *\([0-9]*\).*/\1/p' "$work/cadical.out")
  cad_cps=$(echo "${cad_conflicts:-0} / $theirs" | bc -l)
  propagations=$(sed -n 's/^c conflicts .* propagations \([0-9]*\).*/\1/p' "$work/ours.out")
  pps=$(echo "${propagations:-0} / $ours" | bc -l)
  cad_propagations=$(sed -n 's/^c propagations: *\([0-9]*\).*/\1/p' "$work/cadical.out")
  cad_pps=$(echo "${cad_propagations:-0} / $theirs" | bc -l)
  ratio=$(echo "$ours / $theirs" | bc -l)
  total_ours=$(echo "$total_ours + $ours" | bc -l)
  total_cadical=$(echo "$total_cadical + $theirs" | bc -l)
  if (( $(echo "$ratio > $worst" | bc -l) )); then worst=$ratio; fi
  printf "%-48.48s %6s %9.2f %9.2f %7.2f %10d %10d %9.0f %9.0f %9.0f %9.0f %s/%s\n" "$name" "$result" "$ours" \
    "$theirs" "$ratio" "${conflicts:-0}" "${cad_conflicts:-0}" "$cps" "$cad_cps" "$pps" "$cad_pps" \
    "$check_ours" "$check_theirs"
done <"$data/MANIFEST.tsv"
printf "total: ours %.2f s, cadical %.2f s, ratio %.2f, worst instance ratio %.2f, failed checks %d\n" \
  "$total_ours" "$total_cadical" "$(echo "$total_ours / $total_cadical" | bc -l)" "$worst" "$failures"
