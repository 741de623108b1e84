#!/usr/bin/env bash
# Checks that two builds of the program run the very same search: for every
# instance file of the given directories and for each option set it runs both
# binaries with a fixed iteration limit (a time limit would make the result
# depend on speed) and compares their output with the elapsed time stamps of
# the "c " lines removed. Prints one line per run and exits with status 1 if
# any output differs.
# Usage: bench/localsearch/same-search.sh REFERENCE_BINARY NEW_BINARY DIR...
# The measured durations ("time file read = 0.019000s", the weighting
# search's "in 0.02 s (150000 per second)" and "the last at 0.01 s", the SAT-based
# improvement's "107 ms") are blanked too. A
# run that the reference does not finish within RUN_SECONDS is skipped (the
# CDCL start on some instances takes minutes).
# Environment: ITERATIONS (default 3000), RUN_SECONDS (default 120),
# OPTION_SETS (';'-separated, default "-calcinitsol 0;default": all-false
# start, then the default options).
set -uo pipefail
reference=$1
candidate=$2
shift 2
iterations=${ITERATIONS:-3000}
runSeconds=${RUN_SECONDS:-120}
IFS=';' read -r -a optionSets <<< "${OPTION_SETS:--calcinitsol 0;default}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# "c HH:MM:SS message", "c WARNING HH:MM:SS message", "c ERROR HH:MM:SS ...".
strip() {
  sed -E -e 's/^c ((WARNING|ERROR) )?[0-9]+:[0-9]{2}:[0-9]{2} /c \1/' -e 's/^(c time .* = )[0-9.]+s$/\1Ts/' \
         -e 's/^(c weighting search: [0-9]+ flips in )[0-9.]+ s \([0-9]+ per second\)/\1T s (R per second)/' \
         -e 's/^(c weighting search: best cost .*, the last at )[0-9.]+ s$/\1T s/' \
         -e 's/^(c sat improvement: .* models, )[0-9]+ ms/\1T ms/'
}
run() {  # BINARY OPTIONS FILE OUT
  local flags=$2
  [ "$flags" = default ] && flags=
  # shellcheck disable=SC2086
  timeout "$runSeconds" "$1" -maxit "$iterations" $flags "$3" > "$4.raw" 2>&1
  local code=$?
  strip < "$4.raw" > "$4"
  return $code
}
status=0
for dir in "$@"; do
  for file in "$dir"/*.wcnf.gz; do
    case "$file" in *.old.wcnf.gz) ;; *) [ -e "${file%.wcnf.gz}.old.wcnf.gz" ] && continue ;; esac
    for options in "${optionSets[@]}"; do
      run "$reference" "$options" "$file" "$work/reference"
      if [ $? -eq 124 ]; then
        printf 'skipped\t%s\t%s\t(reference ran longer than %s s)\n' "$(basename "$file")" "$options" "$runSeconds"
        continue
      fi
      run "$candidate" "$options" "$file" "$work/candidate"
      if cmp -s "$work/reference" "$work/candidate"; then
        printf 'same\t%s\t%s\t%s\n' "$(basename "$file")" "$options" "$(grep -c '' "$work/reference")"
      else
        printf 'DIFFERENT\t%s\t%s\n' "$(basename "$file")" "$options"
        diff "$work/reference" "$work/candidate" | head -5
        status=1
      fi
    done
  done
done
exit $status
