#!/usr/bin/env bash
# Peak memory of whole runs against the size of the input: for every
# instance file, the decompressed size, then for each of two builds the peak
# resident set size of a run with default options and the given time limit,
# its ratio to the decompressed size, the wall time and the verdict of
# tools/check-result on the printed result. The two builds run at the same
# time (two processes), so that both see the same load; the files one after
# the other.
#
# usage: bench/pipeline/peak-memory.sh REFERENCE_BINARY NEW_BINARY SECONDS FILE...
#   REFERENCE_BINARY may be "-" to measure NEW_BINARY alone.
# Prints one tab-separated line per file:
#   file  MB  ref_MB  ref_ratio  ref_s  ref_check  new_MB  new_ratio  new_s  new_check
set -uo pipefail
reference=$1
candidate=$2
seconds=$3
shift 3
checker="$(cd "$(dirname "$0")/../.." && pwd)/tools/check-result"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

decompressed_bytes() {
  case "$(head -c 6 "$1" | od -An -tx1 | tr -d ' \n')" in
    1f8b*) zcat "$1" | wc -c ;;
    fd377a585a00) xzcat "$1" | wc -c ;;
    425a68*) bzcat "$1" | wc -c ;;
    *) wc -c < "$1" ;;
  esac
}

measure() {  # BINARY FILE PREFIX: writes PREFIX.out and PREFIX.time
  /usr/bin/time -f '%M %e' -o "$3.time" "$1" -timeout "$seconds" "$2" > "$3.out" 2> /dev/null
}

columns() {  # PREFIX FILE BYTES: MB ratio seconds check
  local kb wall verdict
  read -r kb wall < <(tail -1 "$1.time")
  if grep -q '^v' "$1.out"; then
    if python3 "$checker" "$2" "$1.out" > /dev/null 2>&1; then verdict=ok; else verdict=WRONG; fi
  else
    verdict=no-result
  fi
  awk -v kb="$kb" -v bytes="$3" -v wall="$wall" -v verdict="$verdict" \
    'BEGIN { printf "%.1f\t%.2f\t%s\t%s", kb / 1024, kb * 1024 / bytes, wall, verdict }'
}

printf 'file\tMB\tref_MB\tref_ratio\tref_s\tref_check\tnew_MB\tnew_ratio\tnew_s\tnew_check\n'
for file in "$@"; do
  bytes=$(decompressed_bytes "$file")
  [ "$reference" != - ] && measure "$reference" "$file" "$work/ref" &
  measure "$candidate" "$file" "$work/new" &
  wait
  line="$(basename "$file")\t$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }')"
  if [ "$reference" != - ]; then line+="\t$(columns "$work/ref" "$file" "$bytes")"; else line+="\t-\t-\t-\t-"; fi
  line+="\t$(columns "$work/new" "$file" "$bytes")"
  printf '%b\n' "$line"
done
