#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour
# sanitizers) in a build directory of their own and runs each one for a
# while, seeded with the example rule bases and a few expression texts.
# Rule-base inputs may grow to 64 KB, so that the scanner's buffer is refilled
# (it reads 8 KB at a time) and overflows (a token beyond 16 KB); the seeds
# in fuzz/corpus/rb_read start there.
# Exits non-zero when a target finds a crash, a failed assertion, a leak, a
# hang or runs out of memory; the reproducer lands in the work directory.
#
#   KYN_FUZZ_SECONDS   run time per target (default 60)
#   KYN_FUZZ_BUILD_DIR build directory (default <repo>/build-fuzz)
#   KYN_JOBS           parallel build jobs (default 4)
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KYN_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${KYN_FUZZ_SECONDS:-60}"
jobs="${KYN_JOBS:-4}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKYN_BUILD_FUZZ=ON -DKYN_BUILD_TESTS=OFF -DKYN_BUILD_BENCH=OFF || exit 1
cmake --build "$build" --target fuzz_rb_read fuzz_expression -j "$jobs" || exit 1

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

# run <target> <dictionary> <largest input in bytes> <seed directory>...
run() {
  local target="$1" dict="$2" maxlen="$3"
  shift 3
  local work="$build/fuzz-work/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  echo "== $target: ${seconds}s"
  "$build/fuzz/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$maxlen" \
    -dict="$dict" -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
    "$work/corpus" "$@"
}

status=0
run fuzz_rb_read "$root/fuzz/rb_read.dict" 65536 \
  "$root/examples/rulebases" "$root/fuzz/corpus/rb_read" || status=1
run fuzz_expression "$root/fuzz/expression.dict" 4096 "$root/fuzz/corpus/expressions" || status=1
if [ "$status" -ne 0 ]; then
  echo "fuzzing found a problem: see $build/fuzz-work/*/artifacts" >&2
fi
exit "$status"
