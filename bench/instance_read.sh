#!/usr/bin/env bash
# Reading speed of the WCNF reader against the command-line decompressors.
#
# usage: bench/instance_read.sh BUILD_DIR FILE.wcnf.gz...
#
# For every gzip file it makes, in a scratch directory, a plain, an xz and a
# bzip2 copy and a copy in the 'h'-marked format without p line, then prints
# for each: the decompressed size, the best of three wall-clock times of
# `zcat|xzcat|bzcat FILE > /dev/null` and of the reader (readWcnfFile as the
# solver runs it, building the working instance), their ratio, MB/s of
# decompressed input and the reader's peak resident set size.
set -euo pipefail
build=${1:?build directory}
shift
reader="$build/bench/instance/instance_read_bench"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

best_of_three() {  # prints the best wall-clock seconds of "$@"
  local best=""
  for _ in 1 2 3; do
    local start end t
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || (( $(echo "$t < $best" | bc -l) )); then best=$t; fi
  done
  echo "$best"
}

report() {  # name, decompressor command, file
  local name=$1 tool=$2 file=$3
  local bytes tool_s read_s rss
  bytes=$($tool "$file" | wc -c)
  tool_s=$(best_of_three $tool "$file")
  read_s=$(best_of_three "$reader" "$file")
  rss=$("$reader" "$file" 2>&1 >/dev/null | sed -n 's/.*peak RSS \([0-9]*\) MB.*/\1/p')
  printf "%-44s %7.1f MB  %-6s %6.3f s  reader %6.3f s  ratio %5.2f  %6.0f MB/s  RSS %4s MB\n" \
    "$name" "$(echo "$bytes / 1000000" | bc -l)" "${tool%% *}" "$tool_s" "$read_s" \
    "$(echo "$read_s / $tool_s" | bc -l)" "$(echo "$bytes / 1000000 / $read_s" | bc -l)" "$rss"
}

for gz in "$@"; do
  base=$(basename "$gz" .wcnf.gz)
  plain="$scratch/$base.wcnf"
  zcat "$gz" > "$plain"
  xz -T1 -c -6 "$plain" > "$plain.xz"
  bzip2 -c -9 "$plain" > "$plain.bz2"
  # The same clauses with 'h' for hard weights and no p line.
  awk '/^p /{top=$5; next} /^c/{print; next} {if ($1 == top) $1 = "h"; print}' "$plain" > "$scratch/$base.hard-marked.wcnf"
  report "$base (gzip)" zcat "$gz"
  report "$base (plain)" cat "$plain"
  report "$base (xz)" xzcat "$plain.xz"
  report "$base (bzip2)" bzcat "$plain.bz2"
  report "$base ('h'-marked, plain)" cat "$scratch/$base.hard-marked.wcnf"
done
