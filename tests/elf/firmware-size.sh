#!/usr/bin/env bash
# Prints the size of the stripped firmware module and fails above 8 KiB.
# Usage: firmware-size.sh STRIP MODULE
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 STRIP MODULE" >&2; exit 2; }
limit=8192
strip=$1 module=$2
stripped=$(mktemp)
trap 'rm -f "$stripped"' EXIT
# Stripped in place, so that a strip that does nothing (":") leaves the
# module's own size to measure, not an empty file.
cp "$module" "$stripped"
"$strip" "$stripped"
size=$(stat -c %s "$stripped")
echo "stripped $(basename "$module"): $size bytes (limit $limit)"
[ "$size" -le "$limit" ] || { echo "FAIL: above the limit"; exit 1; }
