#!/usr/bin/env bash
# Runs every check of the project: installs what is missing, then builds and
# tests natively (without a preset or a build type, g++, g++ again from a
# copy of the checkout whose path has a space, clang, and the release build
# with its benchmark smoke runs), for the MIPS target under
# qemu-mips (the test build, the firmware build, which also runs the module
# on musl, uClibc-ng and soft-float userlands and boots it under
# qemu-system-mips on kernels with 4, 16 and 64 KiB pages, the unoptimised
# build, and the test and firmware builds with clang), runs the tool checks
# and checks the sources' format. The g++ and clang builds also compile the
# module's source as each C++ standard. Last, the module is built as
# OpenWrt, Buildroot and the Yocto Project build it, and loaded on each
# system's userland (firmware-builds/).
#
# One line per step with its result and time; each step's whole output goes
# to build/test-all/STEP.log, and a failed step's last lines are shown. A
# configure leaves out the tests whose tool is missing, and records them in
# its build tree (tests-left-out.txt, as the firmware builds record their
# checks): a step that left out any, for all its tests passed, fails, and
# its record is shown. Every step runs even when an earlier one failed; the
# exit status says whether all passed. The build jobs are
# CMAKE_BUILD_PARALLEL_LEVEL's, by default one a processor: every build,
# the sub-builds of the C libraries and kernels and the firmware builds
# included, takes that limit, and the steps without a test preset run as
# many tests at once.
# Usage: test-all.sh
set -euo pipefail
cd "$(dirname "$0")/.." || exit 1
[ $# -eq 0 ] || { echo "usage: $0" >&2; exit 2; }

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
steps=(default native native-space native-clang native-release mips mips-release mips-debug
       mips-clang mips-clang-release sanitizers valgrind fuzz format
       firmware-openwrt firmware-buildroot firmware-yocto)

# Where native-space copies the checkout and builds it: a path with a space.
space_dir="build/sp ace"

# Copies the checkout as git sees it, the committed tree with the work
# tree's changes and its files not ignored, as a fresh clone would hold it,
# to DIR, which it empties first.
copy_checkout() {
    rm -rf "$1" && mkdir -p "$1" &&
        git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            # A file deleted in the work tree is still in the index.
            if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
        done | tar -c --null -T - | tar -x -C "$1"
}

run_step() {
    case $1 in
    default)  # the plain CMake way, without a preset or a build type
        cmake -B build/default --fresh && cmake --build build/default &&
            ctest --test-dir build/default --output-on-failure --parallel "$CMAKE_BUILD_PARALLEL_LEVEL" ;;
    native-space)  # native from a source and a build tree whose paths have a space
        copy_checkout "$space_dir/src" &&
            cmake -S "$space_dir/src" -B "$space_dir/build" --preset native --fresh &&
            cmake --build "$space_dir/build" &&
            ctest --test-dir "$space_dir/build" --output-on-failure --parallel "$CMAKE_BUILD_PARALLEL_LEVEL" ;;
    sanitizers) scripts/check-sanitizers.sh ;;
    valgrind) scripts/check-valgrind.sh ;;
    fuzz) scripts/fuzz.sh ;;
    format) scripts/check-format.sh ;;
    firmware-*) "firmware-builds/${1#firmware-}.sh" ;;
    *) cmake --workflow --preset "$1" --fresh ;;
    esac
}

scripts/install-deps.sh

logs=build/test-all
mkdir -p "$logs"
# What the configures of a step recorded as left out: the records written
# since the step began, each line led by the record's build tree.
left_out() {
    find build -name tests-left-out.txt -newer "$1" -size +0 -print0 |
        xargs -0 -r awk '{ tree = FILENAME; sub(/\/tests-left-out\.txt$/, "", tree); print tree ": " $0 }'
}
passed=0
failed=()
for i in "${!steps[@]}"; do
    step=${steps[$i]}
    log=$logs/$step.log
    mark=$logs/$step.start
    touch "$mark"
    start=$SECONDS
    printf '[%d/%d] %s … ' $((i + 1)) ${#steps[@]} "$step"
    if run_step "$step" >"$log" 2>&1; then
        missing=$(left_out "$mark")
        if [ -z "$missing" ]; then
            echo "ok ($((SECONDS - start)) s)"
            passed=$((passed + 1))
        else
            echo "FAILED ($((SECONDS - start)) s): tests left out for a missing tool (scripts/install-deps.sh installs them):"
            sed 's/^/    /' <<<"$missing"
            failed+=("$step")
        fi
    else
        echo "FAILED ($((SECONDS - start)) s); the whole log: $log"
        tail -n 40 "$log" | sed 's/^/    /'
        failed+=("$step")
    fi
done

echo "test-all: $passed passed, ${#failed[@]} failed${failed[*]:+ (${failed[*]})}"
[ ${#failed[@]} -eq 0 ]
