#!/usr/bin/env bash
# Configures this source tree with MESH_BUILD_DEVICE_TESTS asked for where
# the device tests cannot run, and checks that each configure stops and
# says why. The build machine's compilers stand in for a cross toolchain:
# the configure stops before it compiles anything for the target.
# Usage: check_device_tests_refused.sh CMAKE GENERATOR SOURCE_DIR
set -euo pipefail
usage="usage: $0 CMAKE GENERATOR SOURCE_DIR"
[ $# -eq 3 ] || { echo "$usage" >&2; exit 2; }
cmake=$1 generator=$2 source_dir=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc="-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++"
mips="-DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=mips"
emulator=-DCMAKE_CROSSCOMPILING_EMULATOR=qemu-mips
not_mips="they run in a MIPS cross build that names its emulator (CMAKE_CROSSCOMPILING_EMULATOR)"
linkage="they take the module built with MESH_LINK_CXX_RUNTIME=ON and MESH_LINK_C_LIBRARY=OFF"
not_gcc="they build with a cross gcc, not $(command -v cc)"
# Each row: the reasons the configure gives, then its options besides the
# device tests and the tests.
rows=("$not_mips; $linkage|$gcc"
      "$not_mips|$gcc -DMESH_LINK_C_LIBRARY=OFF"
      "$not_mips|$mips $gcc -DMESH_LINK_C_LIBRARY=OFF"
      "$not_mips|-DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=arm $emulator $gcc -DMESH_LINK_C_LIBRARY=OFF"
      "$linkage|$mips $emulator $gcc"
      "$linkage|$mips $emulator $gcc -DMESH_LINK_C_LIBRARY=OFF -DMESH_LINK_CXX_RUNTIME=OFF"
      "$not_gcc|$mips $emulator -DCMAKE_C_COMPILER=cc -DCMAKE_CXX_COMPILER=g++ -DMESH_LINK_C_LIBRARY=OFF")

failures=0
for i in "${!rows[@]}"; do
    reasons=${rows[$i]%%|*}
    read -ra options <<<"${rows[$i]#*|}"
    status=0
    "$cmake" -S "$source_dir" -B "$work/build$i" -G "$generator" -DBUILD_TESTING=ON -DMESH_BUILD_DEVICE_TESTS=ON \
        "${options[@]}" >"$work/log" 2>&1 || status=$?
    # The reasons as said, whose lines CMake wraps.
    said=$(tr -s ' \n' '  ' <"$work/log" |
        sed -n 's/.*MESH_BUILD_DEVICE_TESTS cannot run in this build: \(.*\); configure without them .*/\1/p')
    if [ "$status" -ne 0 ] && [ "$said" = "$reasons" ]; then
        echo "refused (${options[*]}): $reasons"
    else
        echo "FAIL: with ${options[*]} the configure (exit $status) does not refuse the device tests saying: $reasons"
        cat "$work/log"
        failures=$((failures + 1))
    fi
done

[ "$failures" -eq 0 ]
