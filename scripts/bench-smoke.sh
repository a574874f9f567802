#!/usr/bin/env bash
# For CI: builds the benchmarks in the native release build, runs each one
# briefly and holds the instruction budget of a cached read. No timing is
# asserted; the figures go to the log.
# Usage: bench-smoke.sh
set -euo pipefail
cd "$(dirname "$0")/.." || exit 1
[ $# -eq 0 ] || { echo "usage: $0" >&2; exit 2; }

cmake --preset native-release
cmake --build build/native-release --target read_bench count_read
ctest --test-dir build/native-release -L benchmark --output-on-failure --verbose
