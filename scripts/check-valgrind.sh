#!/usr/bin/env bash
# Runs the native GoogleTest suite, and deskhost's own runs, under valgrind
# memcheck (valgrind preset, an uninstrumented build). Any invalid access, use
# of uninitialised memory or leak fails the run. One process for the whole
# suite: each test still loads its own copy of the module, and one valgrind
# start-up instead of one per test case keeps the run to seconds.
# Usage: check-valgrind.sh
set -euo pipefail
cd "$(dirname "$0")/.." || exit 1
[ $# -eq 0 ] || { echo "usage: $0" >&2; exit 2; }

cmake --preset valgrind --fresh
cmake --build --preset valgrind

echo "==> module_tests under valgrind memcheck"
valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
    --track-origins=yes --show-leak-kinds=definite,indirect,possible \
    build/valgrind/tests/module_tests --gtest_brief=1
echo "==> deskhost under valgrind memcheck"
ctest --test-dir build/valgrind -R '^deskhost\.valgrind$' --output-on-failure
echo "valgrind: clean"
