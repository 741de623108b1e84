#!/usr/bin/env bash
# Checks that the reader still builds exactly the same working instances:
# the instance dump (with the reader's log lines, times removed) of every
# given file, read as gzip, plain, xz, bzip2 and in the 'h'-marked format
# without p line, without and with -preproc, must hash to the checksums
# recorded earlier.
#
# usage: bench/instance_dump_check.sh [--record] BUILD_DIR CHECKSUMS FILE.wcnf.gz...
#   --record  writes CHECKSUMS from this build instead of comparing with it
set -euo pipefail
record=false
if [ "${1:-}" = --record ]; then record=true; shift; fi
build=${1:?build directory}
sums=${2:?checksum file}
shift 2
reader="$build/bench/instance/instance_read_bench"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The dump and the log lines without their time stamps and lap times.
dump_sum() {
  "$reader" --dump "$@" | sed -e 's/^c [0-9:]* /c /' | grep -v '^c time ' | sha256sum | cut -d' ' -f1
}

out="$scratch/sums"
for gz in "$@"; do
  base=$(basename "$gz" .wcnf.gz)
  plain="$scratch/$base.wcnf"
  zcat "$gz" > "$plain"
  xz -T1 -c -6 "$plain" > "$plain.xz"
  bzip2 -c -9 "$plain" > "$plain.bz2"
  awk '/^p /{top=$5; next} /^c/{print; next} {if ($1 == top) $1 = "h"; print}' "$plain" > "$plain.marked"
  for preproc in "" -preproc; do
    for variant in gzip plain xz bzip2 marked; do
      case $variant in
        gzip) file=$gz ;; plain) file=$plain ;; xz) file=$plain.xz ;; bzip2) file=$plain.bz2 ;;
        marked) file=$plain.marked ;;
      esac
      echo "$base $variant ${preproc:-noproc} $(dump_sum $preproc "$file")" >> "$out"
    done
  done
done

if $record; then
  cp "$out" "$sums"
  echo "recorded $(wc -l < "$out") checksums in $sums"
  exit 0
fi
if diff "$sums" "$out"; then
  echo "$(wc -l < "$out") dumps identical to the recorded ones"
else
  echo "DUMPS DIFFER from the recorded ones (lines < recorded, > now)"
  exit 1
fi
