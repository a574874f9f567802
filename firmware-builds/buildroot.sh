#!/usr/bin/env bash
# Builds the module as Buildroot builds the package of the external tree
# packaging/buildroot for a MIPS32 release 2, hard-float glibc target
# (BR2_mips_32r2, the default optimisation -O2), installs it into staging
# and target, strips the target as Buildroot does, and loads it on that
# glibc userland under qemu-mips; then counts what a cached read costs.
# First the external tree's Config.in is evaluated as Buildroot's kconfig
# would, against stand-ins for the toolchain options it depends on.
#
# The run follows package/pkg-cmake.mk: the source copied with rsync as the
# local site method copies it, a toolchain file as Buildroot generates it,
# with CMAKE_SYSTEM_NAME Buildroot and a platform file that includes
# Linux's, the package infrastructure's configure line, a build beside the
# source with Unix Makefiles, cmake --install into staging and target. The
# compilers are toolchain/toolchain-wrapper.c's wrapper in front of Debian's
# gcc, whose own default ISA is the target's, as the gcc Buildroot builds is
# configured --with-arch: the wrapper adds the target's ISA only to a
# command line that names none of -march=, -mtune=, -mcpu=, and its ABI,
# hardening and PIE options as it does. The toolchain is an external one,
# whose prefix names the compilers. Staging is the sysroot, named both by
# the wrapper and by the toolchain file's CMAKE_SYSROOT; Debian's compiler
# takes its C library and headers from its own folders before it.
# Usage: buildroot.sh [--release DIR]
# shellcheck source=firmware-builds/common.sh
source "$(dirname "$0")/common.sh"
[ $# -eq 0 ] || { echo "usage: $0 [--release DIR]" >&2; exit 2; }

work=$work_root/buildroot${release:+-release}
external=${release:-$packaging}/buildroot
cpu=24Kf
# BR2_GCC_TARGET_ARCH, and the wrapper's options for the target beyond the
# sysroot: the ABI, NaN encoding and endianness, BR2_SSP_STRONG, -mfpxx
# (BR2_MIPS_FP32_MODE_XX) where no -msoft-float follows, BR2_RELRO_FULL
# where it links.
gcc_target_arch=mips32r2
wrapper_options="-mabi=32 -mnan=legacy -EB -fstack-protector-strong"
fp32_options=-mfpxx
relro_options="-Wl,-z,now -Wl,-z,relro"
target_cflags="-D_LARGEFILE_SOURCE -D_LARGEFILE64_SOURCE -D_FILE_OFFSET_BITS=64 -O2 -g0 -D_FORTIFY_SOURCE=1"
# Makefile's RSYNC_VCS_EXCLUSIONS, which the rsync of a local site adds.
rsync_vcs_exclusions="--exclude .svn --exclude .git --exclude .hg --exclude .bzr --exclude CVS"

output=$work/output
host_dir=$output/host
target_name=mips-buildroot-linux-gnu
staging=$host_dir/$target_name/sysroot
# BR2_TOOLCHAIN_EXTERNAL_PREFIX.
toolchain_prefix=mips-linux-gnu
target=$output/target
cross=$host_dir/bin/$toolchain_prefix-
toolchain_file=$host_dir/share/buildroot/toolchainfile.cmake

# The package's variables, as make reads its .mk in the external tree;
# PACKAGE_INFRASTRUCTURE names the package infrastructure it evaluates.
package_variable() {
    make --no-print-directory -f - "print-$1" <<EOF
BR2_EXTERNAL_MESH_PLUGIN_PATH:=$external
generic-package=PACKAGE_INFRASTRUCTURE:=generic-package
autotools-package=PACKAGE_INFRASTRUCTURE:=autotools-package
cmake-package=PACKAGE_INFRASTRUCTURE:=cmake-package
meson-package=PACKAGE_INFRASTRUCTURE:=meson-package
include $external/package/mesh-plugin/mesh-plugin.mk
print-%:
	@echo '\$(\$*)'
EOF
}

# What the package's menu entry makes it need on the target: the options
# and packages that its depends on and select lines require, each once.
declared_dependencies() {
    awk '/^config BR2_PACKAGE_MESH_PLUGIN$/ { taking = 1; next } /^[^[:space:]]/ { taking = 0 }
        taking && ($1 == "depends" || $1 == "select")' "$external/package/mesh-plugin/Config.in" |
        grep -o '!\?BR2_\(INSTALL\|PACKAGE\)_[A-Z0-9_]*' | grep -v '^!' | sort -u | tr '\n' ' '
}

# The external tree EXTERNAL as Buildroot reads it: its menu entry by
# kconfig's rules, the project's version, built from the checkout (whose
# build trees its rsync leaves behind) as a cmake-package, installed on the target, with CMake options that leave the
# install's paths as they are, and each package it selects built first.
check_recipe() {
    local external=$1 version infrastructure package
    if /usr/bin/python3 -c 'import kconfiglib' 2>/dev/null; then
        run /usr/bin/python3 "$source_dir/firmware-builds/buildroot-config.py" "$external" \
            "$(project_cmake_minimum)" "$(project_homepage)"
    else
        leave_out_check kconfiglib python3-kconfiglib "the package's menu entry as Buildroot's kconfig reads it"
    fi
    version=$(package_variable MESH_PLUGIN_VERSION)
    [ "$version" = "$(project_version)" ] ||
        fail "the package's MESH_PLUGIN_VERSION $version is not the project's version $(project_version)"
    if [ -z "$release" ]; then
        [ "$(package_variable MESH_PLUGIN_SITE_METHOD)" = local ] || fail "the package is not built from the checkout"
        # shellcheck disable=SC2046,SC2086 # the exclusions are lists of words
        [ -z "$(rsync -an --out-format=%n $(package_variable MESH_PLUGIN_OVERRIDE_SRCDIR_RSYNC_EXCLUSIONS) \
            $rsync_vcs_exclusions "$source_dir/" "$work/rsync-trial" | grep -m 1 '^build/' || true)" ] ||
            fail "the package's rsync copies the checkout's build trees"
    else
        if [ -n "$(package_variable MESH_PLUGIN_SITE_METHOD)" ] || [ -z "$(package_variable MESH_PLUGIN_SOURCE)" ]; then
            fail "the release's package does not download its archive"
        fi
    fi
    infrastructure=$(package_variable PACKAGE_INFRASTRUCTURE)
    [ "$infrastructure" = cmake-package ] || fail "the package is a \"$infrastructure\", not a cmake-package"
    [ "$(package_variable MESH_PLUGIN_INSTALL_TARGET)" != NO ] ||
        fail "the package never installs the module on the target"
    [[ " $(package_variable MESH_PLUGIN_CONF_OPTS) " != *" -DCMAKE_INSTALL_"* ]] ||
        fail "the package's MESH_PLUGIN_CONF_OPTS move the install: $(package_variable MESH_PLUGIN_CONF_OPTS)"
    for package in $(declared_dependencies); do
        [[ $package == BR2_PACKAGE_* ]] || continue
        package=$(tr 'A-Z_' 'a-z-' <<<"${package#BR2_PACKAGE_}")
        [[ " $(package_variable MESH_PLUGIN_DEPENDENCIES) " == *" $package "* ]] ||
            fail "the package selects $package, which its MESH_PLUGIN_DEPENDENCIES do not build first"
    done
}

# The checks of a MODULE as the package of the external tree EXTERNAL
# ships it: built as the target's flags and the wrapper ask, and a menu
# entry that requires what provides each library it needs (the
# toolchain's C library and loader aside).
# And it fits the flash budget.
check_module_of_recipe() {
    local external=$1 module=$2
    check_module_for_flags "${cross}readelf" "$module" "${cross}gcc" "$target_cflags"
    check_dependencies "${cross}readelf" "$module" "$(declared_dependencies)" no
    check_flash_size "$module"
}

# support/download/check-hash: FILE, named NAME in the package's hash file,
# must match each of its hashes there, and have one.
check_hash() {
    local file=$1 name=$2 hash_file=$external/package/mesh-plugin/mesh-plugin.hash kind expected listed
    local found=no
    while read -r kind expected listed; do
        [ "$listed" = "$name" ] || continue
        case $kind in
        sha256) [ "$(sha256sum <"$file" | cut -d' ' -f1)" = "$expected" ] ||
            fail "ERROR: $name has wrong sha256 hash (expected $expected)" ;;
        *) fail "ERROR: unknown hash type $kind for $name" ;;
        esac
        found=yes
    done < <(grep -v '^#' "$hash_file" | grep -v '^$')
    [ "$found" = yes ] || fail "ERROR: No hash found for $name"
}

# The compilers: the wrapper's logic (device-tests/buildroot-wrapper.sh.in)
# in front of Debian's; the binary tools are Debian's.
make_toolchain_wrapper() {
    local tool
    make_cross_tools "$cross" ""
    for tool in gcc g++; do
        sed -e "s|@COMPILER@|$(command -v "$debian_cross$tool")|" \
            -e "s|@WRAPPER_OPTIONS@|--sysroot $staging $wrapper_options|" \
            -e "s|@FP32_OPTIONS@|$fp32_options|" -e "s|@TARGET_ARCH@|-march=$gcc_target_arch|" \
            -e "s|@PIE@|yes|" -e "s|@RELRO_OPTIONS@|$relro_options|" \
            "$source_dir/device-tests/buildroot-wrapper.sh.in" >"$cross$tool"
        chmod +x "$cross$tool"
    done
}

make_toolchain_file() {
    mkdir -p "$(dirname "$toolchain_file")/Platform"
    cat >"$(dirname "$toolchain_file")/Platform/Buildroot.cmake" <<'EOF'
# Buildroot's target is a Linux system.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM ${CMAKE_SYSTEM_NAME})
include(Platform/Linux)
set_property(GLOBAL PROPERTY FIND_LIBRARY_USE_LIB32_PATHS FALSE)
set_property(GLOBAL PROPERTY FIND_LIBRARY_USE_LIB64_PATHS FALSE)
EOF
    cat >"$toolchain_file" <<EOF
# Generated as Buildroot's support/misc/toolchainfile.cmake.in is, for this
# target; each setting holds unless the command line gives it.
string(REPLACE "/share/buildroot" "" RELOCATED_HOST_DIR \${CMAKE_CURRENT_LIST_DIR})
list(APPEND CMAKE_MODULE_PATH \${CMAKE_CURRENT_LIST_DIR})
foreach(setting
        "CMAKE_SYSTEM_NAME;Buildroot" "CMAKE_SYSTEM_VERSION;1" "CMAKE_SYSTEM_PROCESSOR;mips"
        "CMAKE_INSTALL_SO_NO_EXE;0"
        "CMAKE_PROGRAM_PATH;\${RELOCATED_HOST_DIR}/bin"
        "CMAKE_SYSROOT;$staging" "CMAKE_FIND_ROOT_PATH;$staging"
        "CMAKE_FIND_ROOT_PATH_MODE_PROGRAM;NEVER" "CMAKE_FIND_ROOT_PATH_MODE_PACKAGE;ONLY"
        "CMAKE_FIND_ROOT_PATH_MODE_LIBRARY;ONLY" "CMAKE_FIND_ROOT_PATH_MODE_INCLUDE;ONLY"
        "CMAKE_C_COMPILER;${cross}gcc" "CMAKE_CXX_COMPILER;${cross}g++")
    list(GET setting 0 name)
    list(GET setting 1 value)
    if(NOT DEFINED \${name})
        set(\${name} "\${value}")
    endif()
endforeach()
foreach(setting
        "CMAKE_C_FLAGS_DEBUG;" "CMAKE_C_FLAGS_RELEASE; -DNDEBUG" "CMAKE_BUILD_TYPE;Release"
        "CMAKE_CXX_FLAGS_DEBUG;" "CMAKE_CXX_FLAGS_RELEASE; -DNDEBUG"
        "CMAKE_C_FLAGS;$target_cflags" "CMAKE_CXX_FLAGS;$target_cflags"
        "CMAKE_EXE_LINKER_FLAGS;" "CMAKE_SHARED_LINKER_FLAGS;" "CMAKE_MODULE_LINKER_FLAGS;")
    list(GET setting 0 name)
    list(GET setting 1 value)
    if(NOT DEFINED \${name})
        set(\${name} "\${value}" CACHE STRING "Buildroot's \${name}")
    endif()
endforeach()
set(ENV{PKG_CONFIG_SYSROOT_DIR} "$staging")
include(Platform/Linux-Initialize OPTIONAL)
EOF
}

check_recipe "$external"
version=$(package_variable MESH_PLUGIN_VERSION)
site=$(package_variable MESH_PLUGIN_SITE)
if [ -z "$release" ]; then
    rsync_exclusions=$(package_variable MESH_PLUGIN_OVERRIDE_SRCDIR_RSYNC_EXCLUSIONS)
else
    archive=$(package_variable MESH_PLUGIN_SOURCE)
    dl_dir=$work/dl/mesh-plugin
fi
package_options=$(package_variable MESH_PLUGIN_CONF_OPTS)
source=$output/build/mesh-plugin-$version
if [ "$(package_variable MESH_PLUGIN_SUPPORTS_IN_SOURCE_BUILD)" = NO ]; then
    build=$source/buildroot-build
else
    build=$source
fi

# Buildroot's own gcc is configured --with-arch=BR2_GCC_TARGET_ARCH; Debian's
# stands in for it only where its own default is the same.
default_arch=$(echo | "${debian_cross}gcc" -dM -E - | sed -n 's/^#define _MIPS_ARCH "\(.*\)"$/\1/p')
[ "$default_arch" = "$gcc_target_arch" ] ||
    fail "${debian_cross}gcc defaults to $default_arch, not $gcc_target_arch as Buildroot's gcc is configured"

rm -rf "$output"
make_toolchain_wrapper
make_toolchain_file
[ -n "$release" ] || reject_planted_faults "${cross}gcc" "$target_cflags"
mkdir -p "$staging" "$target" "$source"
if [ -z "$release" ]; then
    # The local site method's rsync; the checkout's build trees must stay behind.
    # shellcheck disable=SC2086 # the exclusions are a list of words
    run rsync -au --chmod=u=rwX,go=rX $rsync_exclusions $rsync_vcs_exclusions "$site/" "$source"
    [ ! -e "$source/build" ] || fail "the package's rsync copies the checkout's build trees"
else
    # The archive as found in BR2_DL_DIR/mesh-plugin: dl-wrapper downloads
    # no file that is there and matches its hashes, and one that does not
    # match it cannot download again offline. Then the extract step.
    rm -rf "$dl_dir"
    mkdir -p "$dl_dir"
    cp "$release/$archive" "$dl_dir/"
    check_hash "$dl_dir/$archive" "$archive"
    xzcat "$dl_dir/$archive" | run tar --strip-components=1 -C "$source" --no-same-owner --no-same-permissions -xf -
fi
# legal-info: each licence file the package names, checked by its hash.
license_files=$(package_variable MESH_PLUGIN_LICENSE_FILES)
[ -n "$license_files" ] || fail "the package names no MESH_PLUGIN_LICENSE_FILES"
for file in $license_files; do
    check_hash "$source/$file" "$file"
done


# The package infrastructure's configure, build and installs.
(
    mkdir -p "$build" && cd "$build" || exit
    rm -f CMakeCache.txt
    # shellcheck disable=SC2086 # the package's options are a list of words
    PATH=$host_dir/bin:$host_dir/sbin:$PATH run cmake "$source" \
        -G"Unix Makefiles" \
        -DCMAKE_MAKE_PROGRAM="make" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
        -DCMAKE_INSTALL_PREFIX="/usr" \
        -DCMAKE_INSTALL_RUNSTATEDIR="/run" \
        -DCMAKE_COLOR_MAKEFILE=OFF \
        -DBUILD_DOC=OFF \
        -DBUILD_DOCS=OFF \
        -DBUILD_EXAMPLE=OFF \
        -DBUILD_EXAMPLES=OFF \
        -DBUILD_TEST=OFF \
        -DBUILD_TESTS=OFF \
        -DBUILD_TESTING=OFF \
        -DBUILD_SHARED_LIBS=ON \
        $package_options
)
PATH=$host_dir/bin:$PATH run cmake --build "$build" -j"$jobs" --
DESTDIR=$staging run cmake --install "$build"
DESTDIR=$target run cmake --install "$build"
check_install "$staging"
check_installed_unstripped "${cross}readelf" "$staging$plugin_dir/$module_name"

# target-finalize: every executable and shared object in the target is stripped.
find "$target" -type f \( -perm /111 -o -name '*.so*' \) -print0 |
    xargs -0 "${cross}strip" --remove-section=.comment --remove-section=.note
check_install "$target"
shipped=$target$plugin_dir/$module_name
check_module_of_recipe "$external" "$shipped"
check_linkage "${cross}readelf" "$shipped" glibc "${cross}gcc" "$target_cflags"

add_glibc_userland "$target"
add_device_host "$target" "${cross}gcc" "$target_cflags"
load_on_userland "$target" "$cpu"

# The release form's module is the same code: only the checkout's is counted.
[ -n "$release" ] && exit
QEMU_LD_PREFIX=$target QEMU_CPU=$cpu count_read_cost "$build" "$build/src/pelnor-plugin/$module_name"
"$source_dir/firmware-builds/release-form.sh" buildroot
