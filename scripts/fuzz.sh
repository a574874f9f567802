#!/usr/bin/env bash
# Builds the libFuzzer target (fuzz preset), replays the committed seed
# corpus, then fuzzes for a bounded time. A finding fails the run and its
# reproducer joins those of earlier runs in build/fuzz/findings; replay one
# with
#   build/fuzz/fuzz/module_fuzzer build/fuzz/findings/crash-...
# Inputs go up to 4 KiB, so reply lines and texts can run long.
# Usage: fuzz.sh [SECONDS]   (a positive whole number; default 60)
set -euo pipefail
cd "$(dirname "$0")/.." || exit 1

usage() {
    echo "usage: $0 [SECONDS]   (how long to fuzz, a positive whole number; default 60)" >&2
    exit 2
}
[ $# -le 1 ] || usage
seconds=${1:-60}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || usage
build=build/fuzz
fuzzer=$build/fuzz/module_fuzzer
findings=$build/findings
work_corpus=$build/corpus

cmake --preset fuzz --fresh
cmake --build --preset fuzz

# As the fuzz test preset has them.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

mkdir -p "$findings" "$work_corpus"
# Reproducers newer than this mark are this run's.
run_mark=$(mktemp "$build/run-mark.XXXXXX")
trap 'rm -f "$run_mark"' EXIT

finding() {
    echo "fuzz: FINDING; reproducer kept in $findings:" >&2
    find "$findings" -type f -newer "$run_mark" >&2
    exit 1
}
echo "fuzz: findings go to $findings"

echo "==> replaying the seed corpus"
ctest --preset fuzz

echo "==> fuzzing for ${seconds}s"
# New inputs go to the working corpus; the seeds stay as committed.
"$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work_corpus" fuzz/corpus || finding
echo "fuzz: no finding in ${seconds}s"
