#!/usr/bin/env bash
# Runs every check of the project: installs what is missing, then builds and
# tests natively (without a preset or a build type, g++, clang, and the
# release build with its benchmark smoke runs), for the MIPS target under
# qemu-mips (the test build, the firmware build and the unoptimised build),
# and runs the tool checks.
# Each step runs even when an earlier one failed; the exit status says
# whether all passed.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh || exit 1

# The plain CMake way, without a preset or a build type.
default_build() {
    cmake -B build/default --fresh && cmake --build build/default --parallel &&
        ctest --test-dir build/default --output-on-failure --parallel 8
}

steps=(
    default_build
    "cmake --workflow --preset native --fresh"
    "cmake --workflow --preset native-clang --fresh"
    "cmake --workflow --preset native-release --fresh"
    "cmake --workflow --preset mips --fresh"
    "cmake --workflow --preset mips-release --fresh"
    "cmake --workflow --preset mips-debug --fresh"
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
