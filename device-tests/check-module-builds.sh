#!/usr/bin/env bash
# Shows that a changed configuration reaches every build of the module in a
# tree of its own (add_module_build), and that an unchanged one configures
# none of them again. SCRATCH is configured as an integrator's command line
# configures a cross build, without the project's toolchain file: the
# compilers with words of their own (CC="gcc -DWORD"), a compiler launcher,
# the objcopy and readelf named, a compiler target, MESH_TARGET_ARCH; and
# the device tests on. Then:
#   1. the module builds are built; each took every one of these;
#   2. the launcher and MESH_TARGET_ARCH change in the configured tree, and
#      the module builds are built again; each took the new values;
#   3. the tree is configured again unchanged and built; no module build is
#      configured again.
# A module build is built (BUILT TARGET RELATIVE_DIR): its cache and its
# compile lines are read; or, where this one needs what the check does not
# build (OWN TARGET), only the configure command its tree would be
# configured with, which carries the launcher.
# Usage: check-module-builds.sh SOURCE SCRATCH CC CXX QEMU SYSROOT {BUILT TARGET DIR | OWN TARGET}...
#   QEMU and SYSROOT: the emulator, which runs the target's programs as
#   QEMU -L SYSROOT
set -euo pipefail
usage="usage: $0 SOURCE SCRATCH CC CXX QEMU SYSROOT {BUILT TARGET DIR | OWN TARGET}..."
[ $# -ge 8 ] || { echo "$usage" >&2; exit 2; }

source_dir=$1 scratch=$2 cc=$3 cxx=$4 qemu=$5 sysroot=$6
shift 6
built_targets=() built_dirs=() own_targets=()
while [ $# -gt 0 ]; do
    case $1 in
    BUILT) [ $# -ge 3 ] || { echo "$usage" >&2; exit 2; }
        built_targets+=("$2") built_dirs+=("$3"); shift 3 ;;
    OWN) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
        own_targets+=("$2"); shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
done

tree=$scratch/tree
tools=$scratch/tools
compiler_word=-DMODULE_BUILDS_COMPILER_WORD
rm -rf "$scratch"
mkdir -p "$tools"
# The binary tools named, under names of their own; each launcher logs the
# folder it runs in and the command.
ln -s "$(command -v "${cc%gcc}objcopy")" "$tools/objcopy"
ln -s "$(command -v "${cc%gcc}readelf")" "$tools/readelf"
for launcher in first second; do
    # shellcheck disable=SC2016 # the launcher expands them
    printf '#!/bin/sh\necho "$PWD: $*" >>"%s"\nexec "$@"\n' "$scratch/$launcher.log" >"$tools/$launcher-launcher"
    chmod +x "$tools/$launcher-launcher"
done

problems=()
configure() {
    local launcher=$tools/$1-launcher arch=$2
    CC="$cc $compiler_word" CXX="$cxx $compiler_word" cmake -S "$source_dir" -B "$tree" -G Ninja \
        -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=mips "-DCMAKE_CROSSCOMPILING_EMULATOR=$qemu;-L;$sysroot" \
        "-DMIPS_SYSROOT=$sysroot" -DCMAKE_BUILD_TYPE=MinSizeRel -DMESH_FIRMWARE=ON -DMESH_LINK_C_LIBRARY=OFF \
        -DMESH_BUILD_DEVICE_TESTS=ON "-DMESH_TARGET_ARCH=$arch" \
        "-DCMAKE_C_COMPILER_LAUNCHER=$launcher" "-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher" \
        -DCMAKE_C_COMPILER_TARGET=mips-linux-gnu -DCMAKE_CXX_COMPILER_TARGET=mips-linux-gnu \
        "-DCMAKE_OBJCOPY=$tools/objcopy" "-DCMAKE_READELF=$tools/readelf" >"$scratch/configure.log" ||
        { cat "$scratch/configure.log"; exit 1; }
}
build() {
    cmake --build "$tree" --parallel 4 --target "${built_targets[@]}" >"$scratch/build.log" ||
        { cat "$scratch/build.log"; exit 1; }
}
# The cache of the tree DIR holds NAME, of any type, with VALUE.
has_entry() {
    local dir=$1 name=$2 value=$3
    [ "$(sed -n "s|^$name:[A-Z]*=||p" "$dir/CMakeCache.txt")" = "$value" ] ||
        problems+=("$dir does not hold $name=$value")
}
# Each built module build: its cache, and its compile of the module's source
# through LAUNCHER with -march=ARCH and the compiler's word.
check_built() {
    local launcher=$1 arch=$2 i dir
    for i in "${!built_targets[@]}"; do
        dir=$tree/${built_dirs[$i]}
        has_entry "$dir" MESH_TARGET_ARCH "$arch"
        has_entry "$dir" CMAKE_CXX_COMPILER_LAUNCHER "$tools/$launcher-launcher"
        has_entry "$dir" CMAKE_OBJCOPY "$tools/objcopy"
        has_entry "$dir" CMAKE_READELF "$tools/readelf"
        has_entry "$dir" CMAKE_CXX_COMPILER_TARGET mips-linux-gnu
        has_entry "$dir" CMAKE_CXX_COMPILER_ARG1 " $compiler_word"
        grep -F "$dir: " "$scratch/$launcher.log" | grep -F "mesh_plugin.cpp" | grep -F -- "-march=$arch" |
            grep -qF -- "$compiler_word" ||
            problems+=("${built_targets[$i]} did not compile the module through the $launcher launcher with -march=$arch and $compiler_word")
    done
}
configure_command() {
    find "$tree" -name "$1-cfgcmd.txt" -print -quit
}
check_own() {
    local launcher=$1 target file
    for target in "${own_targets[@]}"; do
        file=$(configure_command "$target")
        grep -qF -- "-DCMAKE_CXX_COMPILER_LAUNCHER=$tools/$launcher-launcher" "$file" ||
            problems+=("$target is not configured with the $launcher launcher")
    done
}
# The files whose times say that the module builds were configured: a
# configure writes check_cache every time, the cache only when it changes.
configured_files() {
    local dir target
    for dir in "${built_dirs[@]}"; do
        echo "$tree/$dir/CMakeFiles/cmake.check_cache"
    done
    for target in "${own_targets[@]}"; do
        configure_command "$target"
    done
}

configure first mips32
build
check_built first mips32
check_own first

configure second 24kc
build
check_built second 24kc
check_own second

before=$(configured_files | xargs stat -c '%n %y')
configure second 24kc
build
after=$(configured_files | xargs stat -c '%n %y')
while read -r file; do
    problems+=("configured again without a change: $file")
done < <(diff <(echo "$before") <(echo "$after") | sed -n 's/^> \([^ ]*\) .*/\1/p')

if [ ${#problems[@]} -ne 0 ]; then
    printf 'FAIL: %s\n' "${problems[@]}" >&2
    exit 1
fi
echo "module builds: ${built_targets[*]} ${own_targets[*]} take a changed configuration, and an unchanged one configures none again"
