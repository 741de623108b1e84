#!/usr/bin/env bash
# Fuzzes the WCNF reader and the assignment-file reader with libFuzzer.
#
# Usage: tools/fuzz-reader.sh MINUTES [JOBS]
#
# Builds tests/harness/fuzz/ReaderFuzzer.cpp with clang and
# -fsanitize=fuzzer,address,undefined in build-fuzz/ (installing clang with
# apt-get when it is missing), seeds a corpus in build-fuzz/corpus from the
# saved inputs in tests/harness/fuzz/corpus, the regression fixtures and
# freshly generated instances, and fuzzes for MINUTES minutes with JOBS
# parallel workers (default 1; their logs are build-fuzz/fuzz-N.log).
# Crashing inputs land in build-fuzz/findings/
# as crash-* files; copy each one, after fixing the fault, into
# tests/harness/fuzz/corpus/ under a name that says what it exercises, so that
# the replay test keeps running it.
#
# The first byte of an input selects the reader (bit 0: 0 WCNF, 1 assignment
# file) and gzip compression (bit 1); the rest is the file's content.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:?usage: tools/fuzz-reader.sh MINUTES [JOBS]}
jobs=${2:-1}

tools/fuzz-build.sh reader_fuzzer

corpus=build-fuzz/corpus
mkdir -p "$corpus" build-fuzz/findings
cp tests/harness/fuzz/corpus/* "$corpus"/
for fixture in tests/harness/regressions/*.wcnf; do
  { printf '\000'; cat "$fixture"; } > "$corpus/regression-$(basename "$fixture")"
done
for seed in $(seq 1 40); do
  size=tiny; [ "$seed" -gt 30 ] && size=small
  { printf '\000'; tools/wcnf-gen --seed "$seed" --size "$size"; } > "$corpus/generated-$size-$seed"
done

# A sanitizer report must end the child with a status of its own: the
# readers' exit statuses 1 and 3 would otherwise hide it. Allocations beyond
# 1 GiB fail (the child reports them as status 4) instead of eating memory.
export ASAN_OPTIONS="exitcode=86:detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=1024"
export UBSAN_OPTIONS="halt_on_error=1:exitcode=87:print_stacktrace=1"
# Parallel workers write their logs fuzz-N.log into the current directory.
parallel=()
[ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
cd build-fuzz
tests/harness/reader_fuzzer corpus \
  -max_total_time=$((minutes * 60)) -max_len=4096 -close_fd_mask=3 -rss_limit_mb=4096 \
  -timeout=20 -artifact_prefix=findings/ "${parallel[@]}"
