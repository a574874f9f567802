#!/usr/bin/env bash
# Fails if a committed seed is longer than its target's input limit, which
# would fuzz it cut short. Each target's row of FUZZERS (fuzz/fuzzers.txt)
# names its seed folder, under DIR, and its MAX_LEN.
# Usage: check-seed-sizes.sh FUZZERS DIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 FUZZERS DIR" >&2; exit 2; }
fuzzers=$1 dir=$2

failed=0
while read -r target seeds max_len _; do
    long=$(find "$dir/$seeds" -type f -size +"$max_len"c | sort | tr '\n' ' ')
    if [ -n "$long" ]; then
        echo "FAIL: longer than $target's $max_len bytes: $long" >&2
        failed=1
    else
        echo "$target: every seed of $seeds/ within $max_len bytes"
    fi
done < <(grep '^[^#]' "$fuzzers")
exit $failed
