#!/usr/bin/env bash
# Runs the whole native suite under AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer (asan preset), and the concurrent first-call tests under
# ThreadSanitizer (tsan preset). The test presets make every report abort its
# test, so any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "==> asan: AddressSanitizer, UndefinedBehaviorSanitizer, LeakSanitizer"
cmake --workflow --preset asan --fresh
echo "==> tsan: ThreadSanitizer, concurrent first calls"
cmake --workflow --preset tsan --fresh
echo "sanitizers: no report"
