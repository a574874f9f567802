#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset), replays their committed seed
# corpora, then runs them side by side for a bounded time, each line of
# their output headed with the target's name: module_fuzzer, the module
# through its entry table, and elf_fuzzer, deskhost inspect's reader of a
# module's file, each with its seeds and limits as fuzz/fuzzers.txt lists.
# A finding fails the run and its reproducer joins those of earlier runs in
# build/fuzz/findings, named after its target; replay one with e.g.
#   build/fuzz/fuzz/elf_fuzzer build/fuzz/findings/elf_fuzzer-crash-...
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
findings=$build/findings

cmake --preset fuzz --fresh
cmake --build --preset fuzz

# As the fuzz test preset has them.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

mkdir -p "$findings"
# Reproducers newer than this mark are this run's.
run_mark=$(mktemp "$build/run-mark.XXXXXX")
trap 'rm -f "$run_mark"' EXIT

finding() {
    echo "fuzz: FINDING; reproducer kept in $findings:" >&2
    find "$findings" -type f -newer "$run_mark" >&2
    exit 1
}
echo "fuzz: findings go to $findings"

echo "==> replaying the seed corpora"
ctest --preset fuzz

# Fuzzes with target NAME from the committed seeds fuzz/SEEDS, with inputs
# up to MAX_LEN bytes, each given TIMEOUT seconds. New inputs go to the
# working corpus build/fuzz/SEEDS; the seeds stay as committed.
fuzz() {
    local name=$1 seeds=$2 max_len=$3 timeout=$4
    mkdir -p "$build/$seeds"
    "$build/fuzz/$name" -max_total_time="$seconds" -max_len="$max_len" -timeout="$timeout" \
        -print_final_stats=1 -artifact_prefix="$findings/$name-" "$build/$seeds" "fuzz/$seeds" 2>&1 |
        sed -u "s/^/$name: /"
}

echo "==> fuzzing for ${seconds}s"
fuzzers=()
while read -r name seeds max_len timeout; do
    fuzz "$name" "$seeds" "$max_len" "$timeout" &
    fuzzers+=($!)
done < <(grep '^[^#]' fuzz/fuzzers.txt)
found=0
for fuzzer in "${fuzzers[@]}"; do
    wait "$fuzzer" || found=1
done
[ "$found" -eq 0 ] || finding
echo "fuzz: no finding in ${seconds}s"
