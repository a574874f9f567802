#!/usr/bin/env bash
# Renews the committed read budget (bench/read-budget.txt) from the native
# release build and the firmware build, on purpose: run it when a change
# makes the read cheaper, or is meant to cost it more, and commit the new
# figures with that change.
# Usage: renew-read-budget.sh
set -euo pipefail
cd "$(dirname "$0")/.." || exit 1
[ $# -eq 0 ] || { echo "usage: $0" >&2; exit 2; }
budget=bench/read-budget.txt

# Each counter and the preset whose build it counts.
figures=""
for row in callgrind:native-release qemu-mips:mips-release; do
    counter=${row%%:*} preset=${row#*:}
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target count_read
    figures+="$counter $(bench/count-instructions.sh --count "build/$preset")"$'\n'
done
{
    grep '^#' "$budget"
    printf '%s' "$figures"
} >"$budget.new"
mv "$budget.new" "$budget"
git --no-pager diff -- "$budget"
