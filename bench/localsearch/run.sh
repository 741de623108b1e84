#!/usr/bin/env bash
# Runs the local search speed benchmark on every instance file of the given
# directories, one process per file (so that peak memory is per instance).
# Files in the 2022+ format that have an old-format copy NAME.old.wcnf.gz
# are skipped: the reader takes the "p wcnf" format only.
# Usage: bench/localsearch/run.sh BUILD_DIR SECONDS DIR...
set -euo pipefail
build=$1
seconds=$2
shift 2
printf 'file\tvars\tclauses\toccurrences\titerations\tclauseVisits\tseconds\tMvisits/s\tMvisits/cpu-s\tdecompMiB\trssReadMiB\tpeakReadMiB\tsolverMiB\tpeakMiB\tpeak/decomp\n'
for dir in "$@"; do
  for file in "$dir"/*.wcnf.gz; do
    case "$file" in *.old.wcnf.gz) ;; *) [ -e "${file%.wcnf.gz}.old.wcnf.gz" ] && continue ;; esac
    "$build/bench/localsearch/localsearch_speed" "$file" "$seconds" || printf '%s\tfailed with status %d\n' "$(basename "$file")" $?
  done
done
