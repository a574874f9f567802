# shellcheck shell=bash disable=SC2034 # the variables are for the scripts that source this
# Shared by the firmware build systems' tests (sourced): where they work,
# the recipes they take their settings from, the userland that a shipped
# module is loaded on, and the checks every shipped module passes.
#
# Debian's cross toolchain stands in for each system's own. The systems run
# CMake as their own files do; nothing here passes a preset, the project's
# toolchain file or a MESH_* variable to those runs.
set -euo pipefail

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work_root=$source_dir/build/firmware-builds
packaging=$source_dir/packaging
debian_cross=mips-linux-gnu-
debian_sysroot=/usr/mips-linux-gnu
# Where each recipe installs the module, and the host looks for it.
plugin_dir=/usr/lib
module_name=libmesh_plugin.so.0
# A squashfs image keeps its files xz-compressed; the module's share of flash.
flash_budget=4096
# One build job a processor: a bound that suits a small machine and a large one.
jobs=$(nproc)

# The project's version and home, which every recipe names, and the CMake
# it needs.
# shellcheck source=scripts/project-facts.sh
source "$source_dir/scripts/project-facts.sh"
project_version() { project_version_of <"$source_dir/CMakeLists.txt"; }
project_homepage() { project_homepage_of <"$source_dir/CMakeLists.txt"; }
project_cmake_minimum() { project_cmake_minimum_of <"$source_dir/CMakeLists.txt"; }

# A step builds the recipes of packaging/, or with --release DIR (which the
# sourcing step's own arguments give) the release form in DIR that
# release-form.sh makes: the release's recipes and its archive.
release=""
if [ "${1:-}" = --release ] && [ $# -eq 2 ]; then
    release=$(cd "$2" && pwd)
    shift 2
fi

# A check left out for want of MISSING, from the Debian PACKAGE: one line,
# as a CMake configure says it of a test (cmake/TestTools.cmake), and the
# same line in the record of this run, tests-left-out.txt in the system's
# work tree, which the test command reads.
left_out_record=$work_root/$(basename "$0" .sh)${release:+-release}/tests-left-out.txt
rm -f "$left_out_record"
leave_out_check() {
    local missing=$1 package=$2 check=$3 line
    line="$missing not found (Debian package $package): left out $check"
    echo "$line"
    mkdir -p "$(dirname "$left_out_record")"
    echo "$line" >>"$left_out_record"
}

# Runs "$@", showing it first, as a build system's log does.
run() {
    printf '+ %s\n' "$*"
    "$@"
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Executable stand-ins for a system's cross tools, named CROSS (their
# folder and prefix) and the tool: the compilers run Debian's with the given
# options first, as a system's compiler wrapper does; the binary tools are
# Debian's.
make_cross_tools() {
    local cross=$1 compiler_options=$2 tool
    mkdir -p "$(dirname "$cross")"
    for tool in gcc g++; do
        printf '#!/bin/sh\nexec %s%s %s "$@"\n' "$debian_cross" "$tool" "$compiler_options" \
            >"$cross$tool"
        chmod +x "$cross$tool"
    done
    for tool in ar gcc-ar nm gcc-nm ranlib gcc-ranlib strip objcopy objdump readelf ld; do
        ln -sf "$(command -v "$debian_cross$tool")" "$cross$tool"
    done
}

# The target's glibc userland under ROOT: the loader and the libraries a
# host and the module need (device-tests/glibc-libraries.txt), from Debian's
# mips sysroot.
add_glibc_userland() {
    local root=$1 library
    mkdir -p "$root/lib"
    grep '^[^#]' "$source_dir/device-tests/glibc-libraries.txt" | while read -r library; do
        cp -L "$debian_sysroot/lib/$library" "$root/lib/"
    done
}

# The host that loads the module, built with the system's C compiler and
# flags into ROOT/usr/bin; it exports the host functions the module imports.
add_device_host() {
    local root=$1 cc=$2 cflags=$3
    mkdir -p "$root/usr/bin"
    # shellcheck disable=SC2086 # the flags are a list of words
    run "$cc" $cflags -I"$source_dir/include" -I"$source_dir/src/pelnor-plugin" -rdynamic \
        -o "$root/usr/bin/device_host" "$source_dir/device-tests/device_host.c" -ldl
}

# Loads the module from the plug-in directory of the userland ROOT on a core
# of the given kind and drives it through its main paths, as the device
# tests run a host (device-tests/run-host.sh): a host killed by a signal,
# not started or still running after host_run_seconds fails.
host_run_seconds=120
load_on_userland() {
    local root=$1 cpu=$2
    run "$source_dir/device-tests/run-host.sh" pass "$host_run_seconds" \
        qemu-mips -cpu "$cpu" -L "$root" "$root/usr/bin/device_host" "$plugin_dir/$module_name" ||
        fail "the module does not work on the userland $root (-cpu $cpu)"
}

# The files under DIR, relative to it, one a line, sorted.
files_under() {
    (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
}

# What an install into DIR holds: the module in the plug-in directory, alone.
check_install() {
    local dir=$1 files
    files=$(files_under "$dir")
    [ "$files" = "${plugin_dir#/}/$module_name" ] ||
        fail "the install into $dir holds, instead of the module alone:" "$files"
}

has_symbol_table() {
    "$1" -SW "$2" | grep -q ' \.symtab '
}

# A module as installed keeps its symbols: the system's package step strips
# it, after splitting its debug info off (Yocto's QA rejects a module that
# is installed stripped), and nothing strips behind OpenWrt's CMAKE_STRIP=:.
check_installed_unstripped() {
    has_symbol_table "$1" "$2" || fail "$2 is installed stripped"
}

# The checks of a module as the system ships it: READELF, MODULE, the ISA
# and ASEs the system's flags chose (as readelf -A names them).
check_shipped_module() {
    local readelf=$1 module=$2 isa=$3 ases=$4 attributes found_ases
    attributes=$("$readelf" -A "$module")
    grep -qx 'FP ABI: Hard or soft float' <<<"$attributes" ||
        fail "$module does not declare FP ABI \"Hard or soft float\":" \
            "$(grep '^FP ABI' <<<"$attributes")"
    grep -qx "ISA: $isa" <<<"$attributes" || fail "$module is not built for $isa"
    found_ases=$(awk '/^ASEs:/ { getline; sub(/^[[:space:]]+/, ""); print; exit }' <<<"$attributes")
    [ "$found_ases" = "$ases" ] || fail "$module's ASEs are \"$found_ases\", not \"$ases\""
    if "$readelf" -dW "$module" | grep -q TEXTREL; then
        fail "$module has text relocations"
    fi
    if has_symbol_table "$readelf" "$module"; then
        fail "$module is not stripped"
    fi
    check_package_note "$readelf" "$module"
}

# The package-metadata note that READELF finds in MODULE's note segment, one
# line: its owner, size and JSON.
package_note() {
    "$1" -nW "$2" | awk '$3 == "FDO_PACKAGING_METADATA" { print $1, $2; sub(/.*Packaging Metadata: /, ""); print; exit }'
}

# deskhost built for the desk from this source, once for every step and
# again where the source changed, to read a shipped module as a firmware
# engineer does; nothing where the build leaves it out (no JSON library).
deskhost_program() {
    local build=$work_root/deskhost
    [ -f "$build/CMakeCache.txt" ] || cmake -S "$source_dir" -B "$build" -G Ninja -DBUILD_TESTING=ON >/dev/null
    grep -q '^NLOHMANN_JSON_DIR:PATH=.*-NOTFOUND$' "$build/CMakeCache.txt" && return
    cmake --build "$build" --target deskhost --parallel "$jobs" >/dev/null
    echo "$build/desk-host/deskhost"
}

# The module names its release, the project's version, after the system's
# strip: in its note segment, as deskhost inspect shows it.
check_package_note() {
    local readelf=$1 module=$2 expected note deskhost line
    expected="\"name\":\"$package_name\",\"version\":\"$(project_version)\""
    note=$(package_note "$readelf" "$module" | sed -n 2p)
    [[ $note == "{$expected"* ]] || fail "$module does not name its release {$expected...}: \"$note\""
    deskhost=$(deskhost_program)
    if [ -z "$deskhost" ]; then
        leave_out_check nlohmann/json.hpp nlohmann-json3-dev "deskhost inspect of the shipped module"
        return
    fi
    line=$("$deskhost" inspect "$module" | grep '^package:') || true
    [[ $line =~ ^package:\ +$package_name\ $(project_version)(,|$) ]] ||
        fail "deskhost inspect does not show $module's release $package_name $(project_version): \"$line\""
    echo "$line"
}

# The project's linkage check of a shipped module, READELF's, built with a
# stack protector (each system's flags ask for one) against the C library
# of USERLAND (glibc or musl) and the C++ run time: it may name these, and
# nothing else.
check_linkage() {
    local readelf=$1 module=$2 userland=$3
    run "$source_dir/tests/elf/check_module_elf.sh" --stack-protector --cxx-runtime --c-library "$userland" \
        "$readelf" "${readelf%readelf}nm" "$module" ELF32 "big endian"
}

# Prints READELF's MODULE's size, its size as a squashfs image keeps it and
# the package note's share; fails above the flash budget.
check_flash_size() {
    local readelf=$1 module=$2 size compressed json_size note_size
    size=$(stat -c %s "$module")
    compressed=$(xz -9 -c "$module" | wc -c)
    # The note's header (12 bytes), its owner "FDO" (4) and its JSON, padded
    # to 4 bytes.
    json_size=$(package_note "$readelf" "$module" | awk 'NR == 1 { print $2 }')
    note_size=$((16 + (json_size + 3) / 4 * 4))
    echo "shipped $module_name: $size bytes, $compressed bytes with xz -9 (budget $flash_budget)," \
        "$note_size bytes of them the package note"
    [ "$compressed" -le "$flash_budget" ] || fail "the compressed module exceeds $flash_budget bytes"
}

# Counts what a cached read costs on the target in the build tree of a
# system's run, after that run: the same tree, configured again to build
# the counting program as well, must leave the module as it was, so that
# the count is of the module shipped. qemu-mips takes the userland and the
# core from the environment (QEMU_LD_PREFIX, QEMU_CPU).
count_read_cost() {
    local build_dir=$1 module=$2 before
    before=$(sha256sum <"$module")
    run cmake "$build_dir" -DBUILD_TESTING=ON -DMESH_BUILD_BENCHMARKS=ON
    run cmake --build "$build_dir" --target count_read --parallel "$jobs"
    [ "$(sha256sum <"$module")" = "$before" ] ||
        fail "building the count changed the module; the count would not be of the module shipped"
    "$source_dir/bench/count-instructions.sh" "$build_dir"
}
