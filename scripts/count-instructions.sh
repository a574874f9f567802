#!/usr/bin/env bash
# Prints the instructions one cached read of value id 1 through the entry
# table costs, with the freeString of its text, beyond the host's own copy
# and release of the same text; fails when that exceeds the budget.
# Counted by callgrind, so the figure does not depend on the machine's load.
# Usage: count-instructions.sh [BUILD_DIR]   (default build/native-release)
set -euo pipefail

budget=40
build_dir=${1:-build/native-release}
program=$build_dir/bench/count_read
[ -x "$program" ] || { echo "no $program: build with -DMESH_BUILD_BENCHMARKS=ON" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions executed inside measured_read, which runs one read.
count() {
    valgrind --tool=callgrind --toggle-collect=measured_read \
        --callgrind-out-file="$work/$1.out" "$program" "$1" 2>"$work/$1.log" ||
        { cat "$work/$1.log" >&2; exit 1; }
    awk '$1 == "totals:" { print $2 }' "$work/$1.out"
}

table=$(count table)
floor=$(count floor)
excess=$((table - floor))
echo "through the table: $table, floor (host string copy and release): $floor"
echo "cached getValue(1) + freeString beyond the floor: $excess instructions (budget $budget)"
[ "$excess" -le "$budget" ]
