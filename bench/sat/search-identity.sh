#!/usr/bin/env bash
# Checks that two builds of the CDCL solver take the very same search steps:
# runs search_trace of both builds on every CNF file, plain and with
# preprocessing, under the same conflict limit, and compares the printed
# fingerprints (counts, learnt clauses, watch lists, model). One line per
# run; exit status 1 if any output differs.
# usage: [LAYOUT_FREE=1] bench/sat/search-identity.sh REFERENCE_TRACE NEW_TRACE CONFLICTS FILE...
#   REFERENCE_TRACE and NEW_TRACE are search_trace binaries of two builds.
#   LAYOUT_FREE=1 compares builds that store clauses differently (search_trace
#   -layout-free: no arena figures, watch entries by clause contents).
set -uo pipefail
reference=$1
candidate=$2
conflicts=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for file in "$@"; do
  for mode in plain -simp; do
    flag=$mode
    [ "$mode" = plain ] && flag=
    [ "${LAYOUT_FREE:-0}" = 1 ] && flag="$flag -layout-free"
    # shellcheck disable=SC2086
    "$reference" $flag -conflicts="$conflicts" "$file" > "$work/reference" 2>&1 &
    # shellcheck disable=SC2086
    "$candidate" $flag -conflicts="$conflicts" "$file" > "$work/candidate" 2>&1 &
    wait
    name=$(basename "$file")
    summary="$(grep -E '^(answer|conflicts)' "$work/reference" | tr '\n' ' ')"
    if cmp -s "$work/reference" "$work/candidate"; then
      echo "same      $name $mode: $summary"
    else
      echo "DIFFERENT $name $mode"
      diff "$work/reference" "$work/candidate" | head -10
      status=1
    fi
  done
done
exit $status
