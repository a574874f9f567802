#!/usr/bin/env bash
# Counts the instructions one cached read of value id 1 through the entry
# table costs, with the freeString of its text, beyond the host's own copy
# and release of the same text (docs/read-cost.md): natively callgrind
# counts, in a MIPS build qemu-mips. Checks the count against the committed
# figure of its counter in the budget file: fails above it, and passes below
# it with a notice to renew the figure (bench/renew-read-budget.sh).
#
# Any build tree will do, whatever its toolchain and C library. A tree made
# with the project's toolchain file names the target's userland; for any
# other, qemu-mips takes it, and the core, from its own environment
# (QEMU_LD_PREFIX, QEMU_CPU). The tree's own library comes by library path,
# since a tree may be built without run paths. VALGRIND names the valgrind
# to count with (default: valgrind on the PATH); READ_BUDGET the budget file
# (default bench/read-budget.txt).
# Usage: count-instructions.sh [--count] [BUILD_DIR]   (default build/native-release)
#   --count: print the count alone, checked against nothing
set -euo pipefail
usage() {
    echo "usage: $0 [--count] [BUILD_DIR]" >&2
    exit 2
}
count_only=false
if [ "${1:-}" = --count ]; then
    count_only=true
    shift
fi
[ $# -le 1 ] || usage

build_dir=${1:-build/native-release}
budget_file=${READ_BUDGET:-$(dirname "$0")/read-budget.txt}
program=$build_dir/bench/count_read
[ -x "$program" ] || { echo "no $program: build with -DMESH_BUILD_BENCHMARKS=ON" >&2; exit 2; }
# Set by the project's cross toolchain file.
sysroot=$(sed -n 's/^MIPS_SYSROOT:PATH=//p' "$build_dir/CMakeCache.txt")
library_path=$(cd "$build_dir/bench" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions executed inside measured_reads for TABLE_READS FLOOR_READS.
count_callgrind() {
    LD_LIBRARY_PATH=$library_path "${VALGRIND:-valgrind}" --tool=callgrind --toggle-collect=measured_reads \
        --callgrind-out-file="$work/$1-$2.out" "$program" "$1" "$2" 2>"$work/$1-$2.log" ||
        { cat "$work/$1-$2.log" >&2; exit 1; }
    awk '$1 == "totals:" { print $2 }' "$work/$1-$2.out"
}

# Instructions of the whole run for TABLE_READS FLOOR_READS, start-up
# included: with -singlestep every instruction (a delay slot too) is a block
# of its own, and nochain logs each execution. The log goes down a pipe: it
# is hundreds of megabytes.
count_qemu() {
    qemu-mips ${sysroot:+-L "$sysroot"} -E LD_LIBRARY_PATH="$library_path" \
        -singlestep -d nochain,exec -D /dev/stdout \
        "$program" "$1" "$2" 2>"$work/$1-$2.log" | grep -c '^Trace ' ||
        { cat "$work/$1-$2.log" >&2; exit 1; }
}

if readelf -h "$program" | grep -q '^ *Machine: *MIPS'; then
    counter=qemu-mips
else
    counter=callgrind
fi
if ! $count_only; then
    budget=$(awk -v counter="$counter" '$1 == counter { print $2 }' "$budget_file")
    [[ $budget =~ ^[0-9]+$ ]] || { echo "$budget_file: no figure for $counter" >&2; exit 2; }
fi

if [ "$counter" = callgrind ]; then
    table=$(count_callgrind 1 0)
    floor=$(count_callgrind 0 1)
    [ "$floor" -gt 0 ] || { echo "callgrind counted nothing in measured_reads" >&2; exit 1; }
    excess=$((table - floor))
    report="through the table: $table, floor (host string copy and release): $floor"
else
    # Both runs start alike and make 1000 calls; the long one makes `reads`
    # more of them through the table and as many fewer floors.
    long=900 short=100 reads=800
    count_qemu $long $short >"$work/long" &
    long_run=$!
    count_qemu $short $long >"$work/short" &
    short_run=$!
    failed=0
    wait $long_run || failed=1
    wait $short_run || failed=1
    [ $failed -eq 0 ] || exit 1
    difference=$(($(cat "$work/long") - $(cat "$work/short")))
    [ "$difference" -gt 0 ] && [ $((difference % reads)) -eq 0 ] ||
        { echo "the runs differ by $difference, not a positive multiple of $reads reads" >&2; exit 1; }
    excess=$((difference / reads))
    report="on the target under qemu: $long reads through the table and $short floors, against $short and $long"
fi
if $count_only; then
    echo "$excess"
    exit 0
fi

echo "$report"
echo "cached getValue(1) + freeString beyond the floor: $excess instructions (budget $budget)"
if [ "$excess" -gt "$budget" ]; then
    echo "FAIL: $((excess - budget)) more than the budget of $counter in $budget_file" >&2
    exit 1
fi
if [ "$excess" -lt "$budget" ]; then
    echo "NOTICE: $((budget - excess)) fewer than the budget of $counter in $budget_file," \
        "which bench/renew-read-budget.sh renews from the builds it counts"
fi
