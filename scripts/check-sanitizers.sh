#!/usr/bin/env bash
# Runs the whole native suite under AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer (asan preset), and the concurrent first-call tests under
# ThreadSanitizer (tsan preset). The test presets make every report abort its
# test, so any report fails the run.
# Usage: check-sanitizers.sh
set -euo pipefail
cd "$(dirname "$0")/.." || exit 1
[ $# -eq 0 ] || { echo "usage: $0" >&2; exit 2; }

echo "==> asan: AddressSanitizer, UndefinedBehaviorSanitizer, LeakSanitizer"
cmake --workflow --preset asan --fresh
echo "==> tsan: ThreadSanitizer, concurrent first calls"
cmake --workflow --preset tsan --fresh
echo "sanitizers: no report"
