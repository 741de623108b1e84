#!/usr/bin/env bash
# Checks that every instance the benchmark manifest marks as "new" (hard
# clauses marked by 'h', no p line) or "legacy" (p line without a hard
# weight) reads as the same working instance as its copy NAME.old.wcnf.gz in
# the format with a full p line, with and without option preproc.
#
# usage: bench/instance_formats_check.sh BUILD_DIR BENCH_INSTANCE_DIR
set -euo pipefail
build=${1:?build directory}
data=${2:?directory with MANIFEST.tsv}
reader="$build/bench/instance/instance_read_bench"
failures=0
checked=0
while IFS=$'\t' read -r _ file format _; do
  [ "$format" = new ] || [ "$format" = legacy ] || continue
  old="$data/${file%.wcnf.gz}.old.wcnf.gz"
  for preproc in "" -preproc; do
    # The reader's log lines ("c ...") carry times; the dump follows them.
    new_dump=$("$reader" --dump $preproc "$data/$file" | grep -v '^c ' || true)
    old_dump=$("$reader" --dump $preproc "$old" | grep -v '^c ' || true)
    if [ -n "$new_dump" ] && [[ "$new_dump" == *"topWeight"* ]] && [ "$new_dump" = "$old_dump" ]; then
      echo "same     $format ${preproc:-(no preproc)} $file"
    else
      echo "DIFFERENT $format ${preproc:-(no preproc)} $file"
      failures=$((failures + 1))
    fi
    checked=$((checked + 1))
  done
done < "$data/MANIFEST.tsv"
echo "$checked readings compared, $failures different"
[ "$failures" -eq 0 ]
