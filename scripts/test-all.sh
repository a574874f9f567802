#!/usr/bin/env bash
# Runs every check of the project: installs what is missing, then builds and
# tests natively (g++, clang, and the release build with its benchmark smoke
# runs), for the MIPS target under qemu-mips (the test build and the firmware
# build, which also runs the module on musl and soft-float userlands), and
# runs the tool checks.
# Each step runs even when an earlier one failed; the exit status says
# whether all passed.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh || exit 1

steps=(
    "cmake --workflow --preset native --fresh"
    "cmake --workflow --preset native-clang --fresh"
    "cmake --workflow --preset native-release --fresh"
    "cmake --workflow --preset mips --fresh"
    "cmake --workflow --preset mips-release --fresh"
    scripts/check-sanitizers.sh
    scripts/check-valgrind.sh
    scripts/fuzz.sh
)

passed=0
failed=()
for step in "${steps[@]}"; do
    echo "==> $step"
    if $step; then
        passed=$((passed + 1))
    else
        failed+=("$step")
    fi
done

for step in "${failed[@]}"; do
    echo "FAILED: $step"
done
echo "test-all: $passed passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
