#!/usr/bin/env bash
# Builds the module as the Yocto Project builds the recipe of the layer
# packaging/yocto/meta-mesh-plugin for a MIPS32 release 2, glibc machine
# (qemumips), packages it as package.bbclass does (debug info split
# off, stripped, a debug link), applies the QA checks that would reject it,
# and loads it on that glibc userland under qemu-mips; then counts what a
# cached read costs. First the layer is checked as bitbake reads it: master
# must take the series it declares, and its recipe must
# fetch from a git URL that the integrator sets.
#
# The run follows cmake.bbclass: a toolchain.cmake as it generates one, the
# environment bitbake exports (for glibc the GNU hash style), no build type,
# Ninja, the configure line with the recipe's EXTRA_OECMAKE, cmake --build
# for the build and cmake --install into D. The source is the checkout, as
# a developer builds it with externalsrc set in local.conf:
#   INHERIT += "externalsrc"
#   EXTERNALSRC:pn-mesh-plugin = "CHECKOUT"
# which takes S from there and B in the work directory. The core layer is
# oe-core's alone, without meta-poky: the vendor is oe and nodistro's
# usrmerge puts base_libdir in /usr/lib. Debian's compiler takes its C
# library and headers from its own folders before the sysroot that every
# compile and link names, the recipe's, which holds none.
# Usage: yocto.sh [--release DIR]
# shellcheck source=firmware-builds/common.sh
source "$(dirname "$0")/common.sh"
[ $# -eq 0 ] || { echo "usage: $0 [--release DIR]" >&2; exit 2; }

work=$work_root/yocto${release:+-release}
cpu=24Kf
# TUNE_CCARGS of the mips32r2 tune (arch-mips.inc, tune-mips32r2.inc).
tune_ccargs="-EB -mabi=32 -mhard-float -march=mips32r2"
prefix=/usr libdir=/usr/lib base_libdir=/usr/lib
# The series the layer is for are those its LAYERSERIES_COMPAT names. The
# core layer of each release series declares that series alone in its
# LAYERSERIES_CORENAMES (meta/conf/layer.conf), and bitbake refuses a layer
# that names none of them (lib/bb/cookerdata.py); the next series, master,
# takes the layers of the newest release as well: these are its names.
master_corenames="wrynose blacksail"

# Checks each collection of the layer in LAYER: it names a series, and
# master takes it.
check_layer_series() {
    local conf=$1/conf/layer.conf collection compat
    # shellcheck disable=SC2013 # the collections are words
    for collection in $(sed -n 's/^BBFILE_COLLECTIONS += "\(.*\)"/\1/p' "$conf"); do
        compat=$(sed -n "s/^LAYERSERIES_COMPAT_$collection = \"\(.*\)\"/\1/p" "$conf")
        [ -n "$compat" ] || fail "the layer $collection sets no LAYERSERIES_COMPAT_$collection"
        grep -qwFf <(tr ' ' '\n' <<<"$master_corenames") <<<"$compat" ||
            fail "on master, bitbake refuses the layer $collection: the core layer supports only" \
                "these series: $master_corenames (layer is compatible with $compat)"
        echo "the layer $collection is for the series $compat, and master takes it"
    done
}

# A recipe variable's value as the recipe assigns it (NAME = "value", or ?=,
# ??=, +=, continued lines joined), with ${libdir} expanded; empty where unset.
recipe_variable() {
    awk -v name="$1" '
        { for (i = 1; i <= 4; i++) if (index($0, name " " operator[i] " \"") == 1) { value = $0; taking = 1 } }
        taking && value != $0 { value = value "\n" $0 }
        taking && /"[[:space:]]*$/ { taking = 0 }
        BEGIN { split("= ?= ??= +=", operator, " ") }
        END { sub(/^[^"]*"/, "", value); sub(/"[[:space:]]*$/, "", value); gsub(/\\\n/, " ", value); print value }
    ' "$recipe" | sed "s|\${libdir}|$libdir|g"
}

# The recipe: fetched from a git URL and at a commit the integrator
# sets (their defaults weak), unpacked where each series looks for S (git
# unpacks into git/ on scarthgap, into BP on later ones, unless told);
# externalsrc is local.conf's, never the layer's: in a recipe it turns
# sstate off, reparses on every run and writes links into the checkout.
check_recipe_source() {
    local src_uri url_variable
    # shellcheck disable=SC2016 # the patterns hold bitbake's ${...}, not the shell's
    ! grep -Eq '^inherit .*\bexternalsrc\b' "$recipe" || fail "the recipe inherits externalsrc"
    src_uri=$(recipe_variable SRC_URI)
    url_variable=$(sed -n 's/^\${\([A-Z0-9_]*\)};.*/\1/p' <<<"$src_uri")
    if [ -z "$url_variable" ] || ! grep -Eq "^$url_variable \?\??= \"git://" "$recipe"; then
        fail "the recipe's SRC_URI \"$src_uri\" is no git URL that the integrator sets"
    fi
    # shellcheck disable=SC2016
    [[ $src_uri == *';branch='* && $src_uri == *';destsuffix=${BP}'* ]] ||
        fail "the recipe's SRC_URI \"$src_uri\" names no branch, or unpacks outside the default S"
    grep -Eq '^SRCREV \?\??= "' "$recipe" || fail "the recipe sets no SRCREV that the integrator can replace"
    [ "$(recipe_variable HOMEPAGE)" = "$(project_homepage)" ] ||
        fail "the recipe's HOMEPAGE is not the project's $(project_homepage)"
}

# The licence as the parse and do_populate_lic take it: a LicenseRef- to a
# file in the source SOURCE, named as the flag of both names the series look
# it up by, and each file of LIC_FILES_CHKSUM with its md5.
check_license() {
    local source=$1 license name flag file entry checksum
    license=$(recipe_variable LICENSE)
    [[ $license == LicenseRef-* ]] ||
        fail "the recipe's LICENSE \"$license\" is no LicenseRef- to the project's licence file"
    name=${license#LicenseRef-}
    for flag in "$license" "$name"; do
        file=$(recipe_variable "NO_GENERIC_LICENSE[$flag]")
        [ -n "$file" ] || fail "LICENSE contains a reference to license(s) $flag for which no generic license was found"
        [ -f "$source/$file" ] || fail "the recipe's licence file $file for $flag is not in its source"
    done
    entry=$(recipe_variable LIC_FILES_CHKSUM)
    [[ $entry =~ ^file://([^;]+)\;md5=([0-9a-f]{32})$ ]] ||
        fail "the recipe's LIC_FILES_CHKSUM \"$entry\" is not one file with its md5"
    file=${BASH_REMATCH[1]} checksum=${BASH_REMATCH[2]}
    [ "$(md5sum <"$source/$file" | cut -d' ' -f1)" = "$checksum" ] ||
        fail "LIC_FILES_CHKSUM: The md5 checksum of $file is not $checksum"
}

# The release's recipe: the release's archive, by its sha256, and PV from the
# file name, the project's version.
check_release_recipe() {
    local src_uri
    src_uri=$(recipe_variable SRC_URI)
    # shellcheck disable=SC2016 # the pattern holds bitbake's ${BP}, not the shell's
    [[ $src_uri == https://*'/${BP}.tar.xz' ]] || fail "the release's SRC_URI \"$src_uri\" is not its archive"
    [[ $(recipe_variable 'SRC_URI[sha256sum]') =~ ^[0-9a-f]{64}$ ]] ||
        fail "the release's recipe gives no SRC_URI[sha256sum]"
    [ "$(recipe_variable PV)" = "" ] || fail "the release's recipe sets PV itself"
    [ "$(recipe_variable HOMEPAGE)" = "$(project_homepage)" ] ||
        fail "the recipe's HOMEPAGE is not the project's $(project_homepage)"
}

# The recipe's version: a recipe of git (mesh-plugin_git.bb) gives PV, a
# snapshot of the project's version and "+git"; a release's, its file name.
recipe_version() {
    if [[ $recipe == *_git.bb ]]; then
        recipe_variable PV
    else
        local version=${recipe##*_}
        echo "${version%.bb}"
    fi
}

# do_fetch and do_unpack of the release's archive, found in DL_DIR: the
# fetcher checks it by SRC_URI[sha256sum] and, offline, cannot fetch it
# again; it unpacks into UNPACKDIR, its top folder ${BP} being S.
fetch_release() {
    local url file expected found
    # shellcheck disable=SC2016 # the pattern holds bitbake's ${BP}, not the shell's
    url=$(recipe_variable SRC_URI | sed "s|\${BP}|$pn-$version|")
    file=${url##*/} expected=$(recipe_variable 'SRC_URI[sha256sum]')
    mkdir -p "$dl_dir" "$unpack_dir"
    cp "$release/$file" "$dl_dir/"
    found=$(sha256sum <"$dl_dir/$file" | cut -d' ' -f1)
    [ "$found" = "$expected" ] ||
        fail "Fetcher failure for URL: '$url'. Checksum mismatch!" \
            "File: '$dl_dir/$file' has sha256 checksum '$found' when '$expected' was expected"
    run tar -xJf "$dl_dir/$file" -C "$unpack_dir" --no-same-owner
}

# The recipe of the layer in the packaging folder PACKAGING.
layer_recipe() {
    ls "$1/meta-mesh-plugin/recipes-connectivity/mesh-plugin"/mesh-plugin_*.bb
}

# The layer in the packaging folder PACKAGING as bitbake reads it: taken
# by each current series, and a recipe of the project's version that
# fetches as the integrator sets it, a CMake build (cmake.bbclass), CMake
# options that leave the install's paths as they are, and the module where
# the install puts it in a package.
check_recipe() {
    local recipe version module_path=$plugin_dir/$module_name files_pn
    check_layer_series "$1/meta-mesh-plugin"
    recipe=$(layer_recipe "$1")
    version=$(recipe_version)
    if [[ $recipe == *_git.bb ]]; then
        [ "$version" = "$(project_version)+git" ] ||
            fail "the recipe's PV $version is not the project's version $(project_version) and +git"
        check_recipe_source
    else
        [ "$version" = "$(project_version)" ] ||
            fail "the recipe's version $version is not the project's version $(project_version)"
        check_release_recipe
    fi
    grep -Eq '^inherit( .*)? cmake( |$)' "$recipe" || fail "the recipe inherits no cmake: bitbake does not build it with CMake"
    [[ " $(recipe_variable EXTRA_OECMAKE) " != *" -DCMAKE_INSTALL_"* ]] ||
        fail "the recipe's EXTRA_OECMAKE moves the install: $(recipe_variable EXTRA_OECMAKE)"
    # package.bbclass puts each file into the first of PACKAGES whose FILES
    # match it: ${PN}-dev takes ${libdir}/lib*${SOLIBSDEV}, ${PN}
    # ${libdir}/lib*${SOLIBS} (bitbake.conf), and what the recipe adds.
    # shellcheck disable=SC2016 # the name holds bitbake's ${PN}, not the shell's
    files_pn=$(recipe_variable 'FILES:${PN}')
    # shellcheck disable=SC2053 # the right sides are FILES globs
    [[ $module_path != $libdir/lib*.so && $module_path == $libdir/lib*.so.* ]] ||
        [[ " $files_pn " == *" $module_path "* ]] || fail "the module at $module_path is in no package"
}

# The checks of a MODULE as the recipe of the layer in PACKAGING packages it:
# built as the machine's flags ask, its hash tables the linker's hash style
# gives, and each package the recipe's RDEPENDS names one that provides a
# library it needs (package.bbclass adds those by itself).
# And it fits the flash budget, and holds no build path.
check_module_of_recipe() {
    local recipe module=$2 style tables expected dynamic
    recipe=$(layer_recipe "$1")
    check_module_for_flags "${cross}readelf" "$module" "${cross}gcc" "$host_cc_arch $cflags"
    style=$(grep -o -- '--hash-style=[a-z]*' <<<"$ldflags" | tail -n 1)
    case ${style#--hash-style=} in
    gnu) expected="MIPS_XHASH" ;;
    sysv) expected="HASH" ;;
    both) expected="HASH MIPS_XHASH" ;;
    *) fail "the linker flags $ldflags name no hash style" ;;
    esac
    dynamic=$("${cross}readelf" -dW "$module")
    tables=$(sed -n 's/.*(\(HASH\|MIPS_XHASH\)).*/\1/p' <<<"$dynamic" | sort | paste -sd ' ')
    [ "$tables" = "$expected" ] ||
        fail "$module's hash tables are ${tables:-none}, not $expected, as ${style:-the default hash style} makes them"
    # shellcheck disable=SC2016 # the name holds bitbake's ${PN}, not the shell's
    check_dependencies "${cross}readelf" "$module" "$(recipe_variable 'RDEPENDS:${PN}')" yes
    check_flash_size "$module"
    check_no_build_paths "$module"
}

# QA buildpaths: no packaged FILE, the debug file included, holds the
# source or the build directory.
check_no_build_paths() {
    local path
    for path in "$S" "$B" "$work"; do
        if grep -qF "$path" "$1"; then
            fail "$1 holds the build path $path"
        fi
    done
}

recipes=${release:-$packaging}/yocto
check_recipe "$recipes"
recipe=$(layer_recipe "$recipes")
version=$(recipe_version)
extra_oecmake=$(recipe_variable EXTRA_OECMAKE)

pn=mesh-plugin
workdir=$work/tmp/work/mips32r2-oe-linux/$pn/$version
if [ -z "$release" ]; then
    S=$source_dir
    B=$workdir/$pn-$version
else
    # Without externalsrc: S in UNPACKDIR, B as cmake.bbclass sets it.
    dl_dir=$work/downloads
    unpack_dir=$workdir/sources
    S=$unpack_dir/$pn-$version
    B=$workdir/build
fi
D=$workdir/image
PKGD=$workdir/package
native_sysroot=$workdir/recipe-sysroot-native
target_sysroot=$workdir/recipe-sysroot
target_name=mips-oe-linux
cross_bin=$native_sysroot/usr/bin/$target_name
cross=$cross_bin/$target_name-
rootfs=$workdir/rootfs
debug_source_root=/usr/src/debug
debug_source_dir=$debug_source_root/$pn/$version

# bitbake.conf, time64.inc and security_flags.inc for this machine:
# TARGET_CC_ARCH (the tune, glibc's 64-bit time_t and off_t, and
# SECURITY_CFLAGS), TOOLCHAIN_OPTIONS, TARGET_CFLAGS with DEBUG_PREFIX_MAP,
# TARGET_CXXFLAGS, and TARGET_LDFLAGS, whose LINKER_HASH_STYLE is gnu on glibc.
host_cc_arch="$tune_ccargs -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64 -fstack-protector-strong -O2 -D_FORTIFY_SOURCE=2 -Wformat -Wformat-security -Werror=format-security"
toolchain_options="--sysroot=$target_sysroot"
cflags="-O2 -g -fcanon-prefix-map -ffile-prefix-map=$S=$debug_source_dir -ffile-prefix-map=$B=$debug_source_dir -ffile-prefix-map=$target_sysroot= -ffile-prefix-map=$native_sysroot= -pipe"
cxxflags="$cflags -fvisibility-inlines-hidden"
ldflags="-Wl,-O1 -Wl,--hash-style=gnu -Wl,--as-needed -Wl,-z,relro,-z,now"

# The compilers: Debian's, as gcc 13 and later, which take the debug map's
# -fcanon-prefix-map; gcc 12 rejects it. It makes each path canonical before
# the maps apply, which changes nothing here: CMake names every source and
# include folder by its absolute path. The compilers drop that flag alone.
make_newer_compilers() {
    local tool
    for tool in gcc g++; do
        cat >"$cross$tool" <<EOF
#!/bin/sh
for arg; do
    shift
    [ "\$arg" = -fcanon-prefix-map ] || set -- "\$@" "\$arg"
done
exec $debian_cross$tool "\$@"
EOF
        chmod +x "$cross$tool"
    done
}

make_toolchain_file() {
    cat >"$workdir/toolchain.cmake" <<EOF
# As cmake.bbclass's do_generate_toolchain_file writes it for this machine.
set(CMAKE_CROSSCOMPILING TRUE)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips)
set(CMAKE_C_COMPILER ${cross}gcc)
set(CMAKE_CXX_COMPILER ${cross}g++)
set(CMAKE_C_COMPILER_LAUNCHER "")
set(CMAKE_CXX_COMPILER_LAUNCHER "")
set(CMAKE_ASM_COMPILER ${cross}gcc)
find_program(CMAKE_AR $target_name-gcc-ar DOC "Archiver" REQUIRED)

set(CMAKE_C_FLAGS "$host_cc_arch $toolchain_options $cflags" CACHE STRING "CFLAGS")
set(CMAKE_CXX_FLAGS "$host_cc_arch $toolchain_options $cxxflags" CACHE STRING "CXXFLAGS")
set(CMAKE_ASM_FLAGS "$host_cc_arch $toolchain_options $cflags" CACHE STRING "ASM FLAGS")
set(CMAKE_C_FLAGS_RELEASE "-DNDEBUG" CACHE STRING "Additional CFLAGS for release")
set(CMAKE_CXX_FLAGS_RELEASE "-DNDEBUG" CACHE STRING "Additional CXXFLAGS for release")
set(CMAKE_ASM_FLAGS_RELEASE "-DNDEBUG" CACHE STRING "Additional ASM FLAGS for release")
set(CMAKE_C_LINK_FLAGS "$host_cc_arch $toolchain_options $ldflags" CACHE STRING "LDFLAGS")
set(CMAKE_CXX_LINK_FLAGS "$host_cc_arch $toolchain_options $cxxflags $ldflags" CACHE STRING "LDFLAGS")
set(CMAKE_SYSROOT $target_sysroot)

set(CMAKE_FIND_ROOT_PATH $target_sysroot $native_sysroot)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_PROGRAM_PATH "/")

set(ENV{QT_CONF_PATH} $workdir/qt.conf)
set(CMAKE_INSTALL_RPATH "")
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
list(APPEND CMAKE_MODULE_PATH "$target_sysroot/usr/share/cmake/Modules/")
set(CMAKE_LIBRARY_PATH $libdir $base_libdir)
list(APPEND CMAKE_C_IMPLICIT_INCLUDE_DIRECTORIES /usr/include)
list(APPEND CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES /usr/include)
EOF
}

# The files the debug info names under the debug source folder, relative
# to it, from every line table's folders and files.
debug_sources() {
    "${cross}readelf" --debug-dump=rawline "$1" | awk -F '\t' '
        /The Directory Table/ { table = "folders"; split("", folders); next }
        /The File Name Table/ { table = "files"; getline; next }
        /^$/ { table = "" }
        table == "folders" { folders[$1 + 0] = $2 }
        table == "files" && ($2 + 0) in folders { print folders[$2 + 0] "/" $5 }
    ' | sed -n "s|^$debug_source_dir/||p" | sort -u
}

# package.bbclass's copydebugsources: those files, from S or B, which the
# debug map puts there, into PKGD's debug source folder.
copy_debug_sources() {
    local source root
    while read -r source; do
        for root in "$S" "$B"; do
            [ -f "$root/$source" ] || continue
            mkdir -p "$(dirname "$PKGD$debug_source_dir/$source")"
            cp "$root/$source" "$PKGD$debug_source_dir/$source"
            break
        done
    done < <(debug_sources "$debug_file")
}

# Puts PKGD's PATH into the package PACKAGE.
split_into() {
    local package=$1 path=$2
    mkdir -p "$(dirname "$split/$package$path")"
    cp -a "$PKGD$path" "$split/$package$path"
}

# ROOT holds the source of each of the module's compile units where the
# debug info says it is, for the -src package: a debugger on the device
# finds it there.
check_debug_sources() {
    local root=$1 unit
    while read -r unit; do
        [ -f "$root$unit" ] || fail "the -src package lacks the compile unit's source $unit"
    done < <("${cross}readelf" --debug-dump=info "$debug_file" |
        awk '/DW_TAG_compile_unit/ { unit = 1 } unit && /DW_AT_name/ { print $NF; unit = 0 }')
}

# debian.bbclass names the package that holds one library after its soname
# (lower case, _ as -, a - before the version after a digit) and the
# recipe's other packages after the library.
print_package_names() {
    local soname library stem version renamed
    soname=$("${cross}readelf" -dW "$shipped" | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p')
    library=${soname,,}
    library=${library//_/-}
    stem=${library%%.so.*} version=${library#*.so.}
    case $stem in
    *[0-9]) renamed=$stem-$version ;;
    *) renamed=$stem$version ;;
    esac
    echo "packages: $pn as $renamed, $pn-dbg as $stem-dbg, $pn-src as $stem-src, $pn-dev as $stem-dev"
}

rm -rf "$workdir"
mkdir -p "$workdir" "$target_sysroot/usr/include" "$target_sysroot/usr/lib"
make_cross_tools "$cross" ""
make_newer_compilers
make_toolchain_file
[ -z "$release" ] || fetch_release
check_license "$S"
[ -n "$release" ] || reject_planted_faults "${cross}gcc" "$host_cc_arch $cflags $ldflags"

# What bitbake exports to the recipe's tasks.
export PATH=$cross_bin:$native_sysroot/usr/bin:$PATH
export CC="${cross}gcc $host_cc_arch $toolchain_options" CXX="${cross}g++ $host_cc_arch $toolchain_options"
export CFLAGS=$cflags CXXFLAGS=$cxxflags CPPFLAGS='' LDFLAGS=$ldflags
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs

# do_configure, do_compile, do_install.
mkdir -p "$B"
(
    cd "$B" || exit
    # shellcheck disable=SC2086 # the recipe's options are a list of words
    run cmake -G Ninja -DCMAKE_MAKE_PROGRAM=ninja \
        "$S" \
        -DCMAKE_INSTALL_PREFIX:PATH=$prefix \
        -DCMAKE_INSTALL_BINDIR:PATH=bin \
        -DCMAKE_INSTALL_SBINDIR:PATH=sbin \
        -DCMAKE_INSTALL_LIBEXECDIR:PATH=libexec \
        -DCMAKE_INSTALL_SYSCONFDIR:PATH=/etc \
        -DCMAKE_INSTALL_SHAREDSTATEDIR:PATH=../com \
        -DCMAKE_INSTALL_LOCALSTATEDIR:PATH=/var \
        -DCMAKE_INSTALL_LIBDIR:PATH=lib \
        -DCMAKE_INSTALL_INCLUDEDIR:PATH=include \
        -DCMAKE_INSTALL_DATAROOTDIR:PATH=share \
        -DPYTHON_EXECUTABLE:PATH="$(command -v python3)" \
        -DPython_EXECUTABLE:PATH="$(command -v python3)" \
        -DPython3_EXECUTABLE:PATH="$(command -v python3)" \
        -DLIB_SUFFIX= \
        -DCMAKE_INSTALL_SO_NO_EXE=0 \
        -DCMAKE_TOOLCHAIN_FILE:FILEPATH="$workdir/toolchain.cmake" \
        -DCMAKE_NO_SYSTEM_FROM_IMPORTED=1 \
        -DCMAKE_EXPORT_NO_PACKAGE_REGISTRY=ON \
        -DFETCHCONTENT_FULLY_DISCONNECTED=ON \
        -DCMAKE_EXPORT_COMPILE_COMMANDS:BOOL=ON \
        $extra_oecmake \
        -Wno-dev
)
VERBOSE=1 run cmake --build "$B" --target all --
DESTDIR=$D VERBOSE=1 run cmake --install "$B"
check_install "$D"
check_installed_unstripped "${cross}readelf" "$D$plugin_dir/$module_name"

module_path=$plugin_dir/$module_name
# PKGD from D, then each ELF file's debug info into .debug beside it, the
# file stripped, and a debug link to its debug file.
cp -a "$D" "$PKGD"
shipped=$PKGD$module_path
debug_file=$PKGD$plugin_dir/.debug/$module_name
mkdir -p "$(dirname "$debug_file")"
run "${cross}objcopy" --only-keep-debug "$shipped" "$debug_file"
run "${cross}strip" --remove-section=.comment --remove-section=.note --strip-unneeded "$shipped"
(cd "$(dirname "$shipped")" && run "${cross}objcopy" --add-gnu-debuglink=".debug/$module_name" "$module_name")
copy_debug_sources
check_module_of_recipe "$recipes" "$shipped"
check_linkage "${cross}readelf" "$shipped" glibc "${cross}gcc" "$host_cc_arch $cflags"

# PKGDEST: each file in the first package whose FILES take it.
split=$workdir/packages-split
check_debug_sources "$PKGD"
split_into "$pn" "$module_path"
split_into "$pn-dbg" "$plugin_dir/.debug"
split_into "$pn-src" "$debug_source_root"
print_package_names

# QA buildpaths: no packaged file, the debug file and the sources included,
# holds the source or the build directory.
while read -r file; do
    check_no_build_paths "$file"
done < <(find "$split" -type f)

rm -rf "$rootfs"
# usrmerge: /lib is /usr/lib.
mkdir -p "$rootfs/usr/lib"
ln -s usr/lib "$rootfs/lib"
add_glibc_userland "$rootfs"
mkdir -p "$rootfs$plugin_dir"
cp -a "$shipped" "$rootfs$plugin_dir/"
add_device_host "$rootfs" "${cross}gcc" "$host_cc_arch $cflags"
load_on_userland "$rootfs" "$cpu"

# The release form's module is the same code: only the checkout's is counted.
[ -n "$release" ] && exit
QEMU_LD_PREFIX=$rootfs QEMU_CPU=$cpu count_read_cost "$B" "$B/src/pelnor-plugin/$module_name"
"$source_dir/firmware-builds/release-form.sh" yocto
