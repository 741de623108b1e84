#!/usr/bin/env bash
# Reading speed of the WCNF reader against the command-line decompressors.
#
# usage: bench/instance_read.sh BUILD_DIR FILE.wcnf.gz...
#        (RUNS=N sets the number of timed runs, default 5)
#
# For every gzip file it makes, in a scratch directory, a plain, an xz (one
# block, as a one-thread compressor writes it), an xz of 1 MiB blocks (as a
# multi-threaded compressor writes it, decoded on several threads) and a
# bzip2 copy and a copy in the 'h'-marked format without p line (plain and
# gzip), then prints for each: the decompressed size, the best wall-clock
# time of `zcat|xzcat|bzcat|cat FILE > /dev/null`, and the best wall-clock
# time of a process that only runs readWcnfFile as the solver does
# (labelling, building the working instance, no destruction at the end),
# without and with -preproc, each with its ratio to the decompressor and MB/s
# of decompressed input, and the reader's peak resident set size. The runs
# of the decompressor and of the reader alternate, so a change in the
# machine's load hits both alike. For the 'h'-marked copies, "vs old" is
# their reading time over that of the same clauses in the format with a
# p line.
set -euo pipefail
build=${1:?build directory}
shift
runs=${RUNS:-5}
reader="$build/bench/instance/instance_read_bench"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

elapsed() {  # seconds that "$@" takes, output discarded
  local start=$EPOCHREALTIME
  "$@" > /dev/null 2>&1
  echo "$EPOCHREALTIME - $start" | bc -l
}
minimum() { if [ -z "$1" ] || (( $(echo "$2 < $1" | bc -l) )); then echo "$2"; else echo "$1"; fi; }

declare -A read_time  # reading time without -preproc per variant, for "vs old"

report() {  # name, decompressor command, file, variant key of the old-format copy (or "")
  local name=$1 tool=$2 file=$3 old=$4
  local bytes tool_s="" read_s="" pre_s="" rss pre_rss
  bytes=$($tool "$file" | wc -c)
  for _ in $(seq "$runs"); do
    tool_s=$(minimum "$tool_s" "$(elapsed $tool "$file")")
    read_s=$(minimum "$read_s" "$(elapsed "$reader" --read-only "$file")")
    pre_s=$(minimum "$pre_s" "$(elapsed "$reader" --read-only -preproc "$file")")
  done
  rss=$("$reader" --read-only "$file" 2>&1 >/dev/null | sed -n 's/.*peak RSS \([0-9]*\) MB.*/\1/p')
  pre_rss=$("$reader" --read-only -preproc "$file" 2>&1 >/dev/null | sed -n 's/.*peak RSS \([0-9]*\) MB.*/\1/p')
  read_time[$name]=$read_s
  local mb
  mb=$(echo "$bytes / 1000000" | bc -l)
  printf "%-40s %6.1f MB %-5s %6.3f s | read %6.3f s x%5.2f %5.0f MB/s | -preproc %6.3f s x%5.2f %5.0f MB/s | RSS %4s/%4s MB" \
    "$name" "$mb" "${tool%% *}" "$tool_s" \
    "$read_s" "$(echo "$read_s / $tool_s" | bc -l)" "$(echo "$mb / $read_s" | bc -l)" \
    "$pre_s" "$(echo "$pre_s / $tool_s" | bc -l)" "$(echo "$mb / $pre_s" | bc -l)" "$rss" "$pre_rss"
  if [ -n "$old" ]; then printf "  vs old %4.2f" "$(echo "$read_s / ${read_time[$old]}" | bc -l)"; fi
  printf "\n"
}

for gz in "$@"; do
  base=$(basename "$gz" .wcnf.gz)
  plain="$scratch/$base.wcnf"
  marked="$scratch/$base.hard-marked.wcnf"
  zcat "$gz" > "$plain"
  xz -T1 -c -6 "$plain" > "$plain.xz"
  xz -T4 --block-size=1MiB -c -6 "$plain" > "$plain.blocks.xz"
  bzip2 -c -9 "$plain" > "$plain.bz2"
  # The same clauses with 'h' for hard weights and no p line.
  awk '/^p /{top=$5; next} /^c/{print; next} {if ($1 == top) $1 = "h"; print}' "$plain" > "$marked"
  gzip -c -6 "$marked" > "$marked.gz"
  report "$base (gzip)" zcat "$gz" ""
  report "$base (plain)" cat "$plain" ""
  report "$base (xz)" xzcat "$plain.xz" ""
  report "$base (xz, 1 MiB blocks)" xzcat "$plain.blocks.xz" ""
  report "$base (bzip2)" bzcat "$plain.bz2" ""
  report "$base ('h'-marked, plain)" cat "$marked" "$base (plain)"
  report "$base ('h'-marked, gzip)" zcat "$marked.gz" "$base (gzip)"
done
