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
# The build jobs: CMAKE_BUILD_PARALLEL_LEVEL's, as for every build of the
# test command, by default one a processor.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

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

# The system whose step this is, as its recipe's folder in packaging/ and
# planted-faults.txt and library-providers.txt name it.
system=$(basename "$0" .sh)

# A check left out for want of MISSING, from the Debian PACKAGE: one line,
# as a CMake configure says it of a test (cmake/TestTools.cmake), and the
# same line in the record of this run, tests-left-out.txt in the system's
# work tree, which the test command reads.
left_out_record=$work_root/$system${release:+-release}/tests-left-out.txt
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

# What the compiler CC makes of the system's FLAGS: its predefined macros.
flags_choices() {
    local cc=$1 flags=$2
    # shellcheck disable=SC2086 # the flags are a list of words
    "$cc" $flags -dM -E - </dev/null
}

# The ISA that the MACROS of flags_choices name, as readelf -A names it:
# MIPS and the level, and the release from the second on.
chosen_isa() {
    local level release
    level=$(sed -n 's/^#define __mips \([0-9]*\)$/\1/p' <<<"$1")
    release=$(sed -n 's/^#define __mips_isa_rev \([0-9]*\)$/\1/p' <<<"$1")
    [ "${release:-1}" -le 1 ] || level="${level}r$release"
    echo "MIPS$level"
}

# The ASEs: the compiler's macro for each, its bit in the ABI flags
# (include/elf/mips.h's AFL_ASE_*) and its name as readelf -A gives it, in
# readelf's order.
ases_known="__mips_dsp 0x1 DSP ASE
__mips_msa 0x200 MSA ASE
__mips16 0x400 MIPS16 ASE
__mips_micromips 0x800 microMIPS ASE"

# The ASEs that the MACROS of flags_choices name, as readelf -A names them,
# joined with ", "; None for none.
chosen_ases() {
    local macro bits name ases=
    while read -r macro bits name; do
        if grep -q "^#define $macro " <<<"$1"; then
            ases+="${ases:+, }$name"
        fi
    done <<<"$ases_known"
    echo "${ases:-None}"
}

# The ABI flags' mask of the ASES named as chosen_ases names them, and the
# names of a MASK's ASEs (an unknown bit in hex).
ase_mask() {
    local name bits mask=0
    [ "$1" = None ] || while read -r name; do
        bits=$(awk -v name="$name" '{ bits = $2; $1 = $2 = ""; sub(/^ +/, "") } $0 == name { print bits }' \
            <<<"$ases_known")
        [ -n "$bits" ] || fail "no ASE is named $name"
        mask=$((mask | bits))
    done <<<"${1//, /$'\n'}"
    echo "$mask"
}
ase_names() {
    local mask=$1 macro bits name names=
    while read -r macro bits name; do
        if ((mask & bits)); then
            names+="${names:+, }$name"
            mask=$((mask & ~bits))
        fi
    done <<<"$ases_known"
    ((mask == 0)) || names+="${names:+, }$(printf '%#x' "$mask")"
    echo "${names:-None}"
}

asks_for_stack_protector() {
    grep -Eq '^#define __SSP(_STRONG|_ALL|_EXPLICIT)?__ ' <<<"$1"
}

# The checks of a module as the system ships it: READELF, MODULE, and the
# ISA and ASEs that CC chooses for the system's FLAGS.
check_module_for_flags() {
    local readelf=$1 module=$2 cc=$3 flags=$4 choices
    choices=$(flags_choices "$cc" "$flags")
    check_shipped_module "$readelf" "$module" "$(chosen_isa "$choices")" "$(chosen_ases "$choices")"
}

# The module's MIPS ABI flags as its loader reads them, from the
# PT_MIPS_ABIFLAGS segment, which a module without section headers keeps:
# the segment's 24 bytes, one decimal a word (ISA level at 3, revision at 4,
# FP ABI at 8, ASEs big-endian at 13 to 16); empty without the segment.
mips_abi_flags() {
    local readelf=$1 module=$2 offset
    offset=$("$readelf" -lW "$module" | awk '$1 == "ABIFLAGS" { print $2 }')
    [ -z "$offset" ] || od -An -v -tu1 -j "$((offset))" -N 24 "$module"
}

# The checks of a module as the system ships it, all of them on what the
# loader reads, so that they hold on a module without section headers:
# READELF, MODULE, and the ISA and ASEs the system's flags chose, as
# readelf -A names them (MIPS32r2; MIPS16 ASE, or None).
check_shipped_module() {
    local readelf=$1 module=$2 isa=$3 ases=$4 abi_flags found_isa found_ases expected_ases
    expected_ases=$(ase_mask "$ases") || exit 1
    read -ra abi_flags <<<"$(mips_abi_flags "$readelf" "$module" | tr '\n' ' ')"
    [ "${#abi_flags[@]}" -eq 24 ] || fail "$module has no MIPS ABI flags segment"
    [ "${abi_flags[7]}" -eq 0 ] ||
        fail "$module does not declare FP ABI \"Hard or soft float\": it declares FP ABI ${abi_flags[7]}"
    found_isa=MIPS${abi_flags[2]}
    [ "${abi_flags[3]}" -le 1 ] || found_isa+=r${abi_flags[3]}
    [ "$found_isa" = "$isa" ] || fail "$module is not built for $isa: it is built for $found_isa"
    found_ases=$(((abi_flags[12] << 24) | (abi_flags[13] << 16) | (abi_flags[14] << 8) | abi_flags[15]))
    [ "$found_ases" -eq "$expected_ases" ] ||
        fail "$module's ASEs are \"$(ase_names "$found_ases")\", not \"$ases\""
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

# The linker option that writes the package note the project's build gives
# the module, for a fixture module; the JSON holds commas, which -Wl, would
# split, and no space.
package_note_option="-Xlinker --package-metadata={\"name\":\"$package_name\",\"version\":\"$(project_version)\"}"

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

# The project's linkage check of a shipped module, READELF's, built against
# the C library of USERLAND (glibc or musl) and the C++ run time, with the
# stack protector that CC takes the system's FLAGS to ask for, if any: it
# may name these, and nothing else.
check_linkage() {
    local readelf=$1 module=$2 userland=$3 cc=$4 flags=$5 stack_protector=()
    if asks_for_stack_protector "$(flags_choices "$cc" "$flags")"; then
        stack_protector=(--stack-protector)
    fi
    run "$source_dir/tests/elf/check_module_elf.sh" "${stack_protector[@]}" --cxx-runtime --c-library "$userland" \
        "$readelf" "$module" ELF32 "big endian"
}

# The libraries MODULE names as needed, READELF's, one a line.
needed_libraries() {
    "$1" -dW "$2" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
}

# What provides LIBRARY on the system (library-providers.txt).
library_provider() {
    awk -v wanted="$system" -v library="$1" '$1 == wanted && $2 == library { print $3 }' \
        "$source_dir/firmware-builds/library-providers.txt"
}

# The run-time dependencies that the system's recipe declares (DECLARED,
# words) against those that the libraries MODULE (READELF's) needs call
# for: each library has a provider on the system, which the recipe declares
# unless the userland always holds it (-) or the system adds it by itself
# from the needed libraries (ADDS: yes or no); each declared one provides a
# library the module needs.
check_dependencies() {
    local readelf=$1 module=$2 declared=$3 adds=$4 library provider called_for=" " dependency
    for library in $(needed_libraries "$readelf" "$module"); do
        provider=$(library_provider "$library")
        [ -n "$provider" ] || fail "$module needs $library, which no package of $system provides"
        [ "$provider" != - ] || continue
        called_for+="$provider "
        [ "$adds" = yes ] || [[ " $declared " == *" $provider "* ]] ||
            fail "$module needs $library, but the recipe declares no dependency on $provider"
    done
    for dependency in $declared; do
        [[ $called_for == *" $dependency "* ]] ||
            fail "the recipe depends on $dependency, which provides no library that $module needs"
    done
}

# The module's size as a squashfs image keeps it, xz-compressed.
compressed_size() {
    xz -9 -c "$1" | wc -c
}

# Prints a module's size and its size as a squashfs image keeps it.
print_flash_size() {
    echo "$(basename "$1"): $(stat -c %s "$1") bytes, $(compressed_size "$1") bytes with xz -9"
}

# Prints the shipped module's size, its size as a squashfs image keeps it
# and the package note's share; fails above the flash budget.
check_flash_size() {
    local module=$1 size compressed json_size note="no package note"
    size=$(stat -c %s "$module")
    compressed=$(compressed_size "$module")
    # The note's header (12 bytes), its owner "FDO" (4) and its JSON, padded
    # to 4 bytes.
    json_size=$(package_note "${debian_cross}readelf" "$module" 2>/dev/null | awk 'NR == 1 { print $2 }') || true
    [ -z "$json_size" ] || note="$((16 + (json_size + 3) / 4 * 4)) bytes of them the package note"
    echo "shipped $module_name: $size bytes, $compressed bytes with xz -9 (budget $flash_budget), $note"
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

# Each fault that planted-faults.txt plants for this system, alone: in a
# copy of packaging/SYSTEM beside a copy of nothing else (where the
# checkout would be), or in the flags that a fixture module
# (fixture-module.c) is built with by CC: FLAGS, then the package note the
# project's build gives a module and -s (stripped, as shipped). The step's
# check_recipe RECIPE and check_module_of_recipe RECIPE MODULE, given the
# copy and the fixture, must fail with the row's text, or pass where it is
# "-". CC builds the fixture with the FLAGS the step's own
# checks compare a module with.
reject_planted_faults() {
    local cc=$1 flags=$2 trial=$work_root/$system/planted-faults where edit expected copy module_flags fixture log
    local status rows
    rows=$(awk -F' [|] ' -v OFS='\t' -v wanted="$system" '$1 == wanted { print $2, $3, $4 }' \
        "$source_dir/firmware-builds/planted-faults.txt")
    [ -n "$rows" ] || fail "planted-faults.txt plants no fault for $system"
    while IFS=$'\t' read -r where edit expected; do
        rm -rf "$trial"
        copy=$trial/packaging/$system
        mkdir -p "$(dirname "$copy")"
        cp -a "$packaging/$system" "$copy"
        module_flags="$flags $package_note_option -s"
        case $where in
        -) ;;
        flags) module_flags=$(sed "$edit" <<<"$module_flags") ;;
        *)
            sed -i "$edit" "$copy/$where" || fail "the planted fault $edit is no sed expression"
            ! cmp -s "$copy/$where" "$packaging/$system/$where" || fail "the planted fault $edit changes nothing in $where"
            ;;
        esac
        [ "$where" != flags ] || [ "$module_flags" != "$flags $package_note_option -s" ] ||
            fail "the planted fault $edit changes no flag"
        fixture=$trial/$module_name
        # shellcheck disable=SC2086 # the flags are a list of words
        "$cc" -shared -fPIC -nostartfiles -o "$fixture" "$source_dir/firmware-builds/fixture-module.c" $module_flags \
            -lstdc++ || fail "the fixture module does not build with the planted fault ($where: $edit)"
        log=$trial/checks.log
        # In the background, so that set -e holds in the checks, as it does
        # in the step (a condition would lift it).
        (
            check_recipe "$copy"
            check_module_of_recipe "$copy" "$fixture"
        ) >"$log" 2>&1 &
        status=0
        wait $! || status=$?
        if [ "$expected" = - ]; then
            [ "$status" -eq 0 ] || fail "the checks reject ($where: $edit), which they must pass:" "$(cat "$log")"
            if [ "$where" = - ]; then
                echo "nothing planted: the checks pass"
            else
                echo "planted in $where, $edit: the checks pass, as they must"
            fi
        else
            { [ "$status" -ne 0 ] && grep -qF -- "$expected" "$log"; } ||
                fail "the checks do not reject the fault ($where: $edit) with \"$expected\":" "$(cat "$log")"
            echo "planted in $where, $edit: rejected, \"$expected\""
        fi
    done <<<"$rows"
}
