#!/usr/bin/env bash
# Runs cnf-solve on one fixture and checks its exit status, and either the
# message on standard error (for bad input) or the answer with the model
# checker (for good input).
#   run-cnf-solve.sh SOLVER CHECKER FIXTURE STATUS [MESSAGE]
set -u
solver=$1 checker=$2 fixture=$3 expected=$4 message=${5:-}
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$solver" "$fixture" >"$out" 2>"$err"
status=$?
if [ "$status" -ne "$expected" ]; then
  echo "exit status $status, expected $expected"; cat "$out" "$err"; exit 1
fi
if [ -n "$message" ]; then
  grep -qF -- "$message" "$err" || { echo "missing message: $message"; cat "$err"; exit 1; }
  exit 0
fi
case $status in
  10) python3 "$checker" "$fixture" "$out" sat ;;
  20) python3 "$checker" "$fixture" "$out" unsat ;;
  *) echo "no answer"; exit 1 ;;
esac
