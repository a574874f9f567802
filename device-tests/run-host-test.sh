#!/usr/bin/env bash
# run-host.sh on each way a program run under the emulator can end: the
# target program ENDING (boot/ending.c) under QEMU exits, is killed by a
# signal (qemu-mips dies of the guest's signal) or hangs, and a program that
# is not there cannot be started. Each row: what run-host.sh is told to
# expect, the output pattern (- for none), ENDING's arguments (- for the
# missing program), and the last line run-host.sh must print.
# Usage: run-host-test.sh RUN_HOST QEMU ENDING
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 RUN_HOST QEMU ENDING" >&2; exit 2; }
run_host=$1 qemu=$2 ending=$3
limit=1
hangs="still running after $limit s, killed"

rows=(
    "pass|-|exit 0|pass (exit 0)"
    "pass|-|exit 2|FAIL (exit 2, expected exit 0)"
    "pass|-|signal 11|FAIL (killed by signal 11, expected exit 0)"
    "pass|-|hang|FAIL ($hangs)"
    "pass|-|-|FAIL (not started)"
    "pass|^usage|exit 0|FAIL (exit 0, expected output matching ^usage)"
    "fail|^usage:|bogus|pass (exit 2)"
    "fail|^not loaded|bogus|FAIL (exit 2, expected output matching ^not loaded)"
    "fail|^usage:|exit 0|FAIL (exit 0, expected an exit other than 0)"
    "fail|^usage:|signal 11|FAIL (killed by signal 11, expected an exit other than 0)"
    "fail|uncaught target signal 11|signal 11|FAIL (killed by signal 11, expected an exit other than 0)"
    "fail|^usage:|hang|FAIL ($hangs)"
    "fail|^usage:|-|FAIL (not started)"
    "crash|-|signal 11|pass (killed by signal 11)"
    "crash|uncaught target signal 11|signal 11|pass (killed by signal 11)"
    "crash|-|signal 6|FAIL (killed by signal 6, expected SIGSEGV)"
    "crash|-|exit 2|FAIL (exit 2, expected SIGSEGV)"
    "crash|-|hang|FAIL ($hangs)"
    "crash|-|-|FAIL (not started)"
)

problems=()
for row in "${rows[@]}"; do
    IFS='|' read -r expect pattern arguments line <<<"$row"
    options=()
    [ "$pattern" = - ] || options=(--output "$pattern")
    if [ "$arguments" = - ]; then
        command=("$ending.not-there")
    else
        read -ra words <<<"$arguments"
        command=("$qemu" "$ending" "${words[@]}")
    fi
    status=0
    output=$("$run_host" "$expect" "$limit" "${options[@]}" "${command[@]}" 2>&1) || status=$?
    last=$(tail -n 1 <<<"$output")
    want_status=0
    [[ $line == pass* ]] || want_status=1
    if [ "$last" != "host run: $line" ] || [ "$status" -ne "$want_status" ]; then
        problems+=("$expect, output ${pattern}, ${arguments}: '$last', status $status; expected 'host run: $line', status $want_status")
    fi
done

if [ ${#problems[@]} -ne 0 ]; then
    printf 'FAIL: %s\n' "${problems[@]}" >&2
    exit 1
fi
echo "run-host.sh: every way a run ends reported as expected"
