#!/usr/bin/env bash
# Runs cnf-solve -proof on unsatisfiable fixtures in both configurations,
# with and without preprocessing, and checks every proof against its CNF:
# with tools/drat-check when the tree has it, and always with the test-only
# reverse-unit-propagation check rup-check.py.
#   check-proofs.sh SOLVER RUP_CHECK DRAT_CHECK FIXTURE...
# DRAT_CHECK may name a file that does not exist (then only RUP_CHECK runs).
# The first fixture must not be refuted by unit propagation alone.
set -u
solver=$1 rupcheck=$2 dratcheck=$3
shift 3
proof=$(mktemp) out=$(mktemp)
trap 'rm -f "$proof" "$out"' EXIT
failures=0
for fixture in "$@"; do
  for mode in 0 1; do
    for simp in "" -simp; do
      name="$(basename "$fixture") -cdclmode $mode $simp"
      # shellcheck disable=SC2086
      "$solver" -quiet -cdclmode "$mode" $simp -proof "$proof" "$fixture" >"$out" 2>&1
      status=$?
      if [ "$status" -ne 20 ]; then
        echo "FAIL $name: exit status $status, expected 20"; cat "$out"; failures=$((failures + 1)); continue
      fi
      if ! python3 "$rupcheck" "$fixture" "$proof" >"$out" 2>&1 || ! grep -qx "s VERIFIED" "$out"; then
        echo "FAIL $name: rup-check"; cat "$out"; failures=$((failures + 1)); continue
      fi
      if [ -x "$dratcheck" ]; then
        if ! "$dratcheck" "$fixture" "$proof" >"$out" 2>&1 || ! grep -qx "s VERIFIED" "$out"; then
          echo "FAIL $name: drat-check"; cat "$out"; failures=$((failures + 1)); continue
        fi
      fi
      echo "ok   $name ($(grep -c . "$proof") proof lines)"
    done
  done
done
# The check must be able to fail: the empty clause alone does not refute
# the first fixture, which unit propagation alone does not refute.
printf '0\n' >"$proof"
if python3 "$rupcheck" "$1" "$proof" >"$out" 2>&1; then
  echo "FAIL: rup-check accepted the bare empty clause for $1"; failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
