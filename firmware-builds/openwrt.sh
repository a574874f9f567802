#!/usr/bin/env bash
# Builds the module as OpenWrt builds packaging/openwrt/mesh-plugin for an
# ath79 target (24Kc: MIPS32 release 2, no FPU, MIPS16 code, musl), ships it
# as the default apk package does, sstripped without section headers, and
# loads it on a musl soft-float userland under qemu-mips -cpu 24Kc; then
# counts what a cached read costs there.
# First, in a copy of the checkout, the package must be prepared again after
# an edit under src/, and only then, as include/package.mk decides it.
#
# The run follows include/cmake.mk: the target's flags in the environment,
# its configure line, ninja, DESTDIR install, the package's install section,
# rstrip.sh's sstrip -z. The toolchain is musl, built once into the work
# tree from Debian's source with Debian's cross compiler, and a C++ run time
# holding just the one-time guard, since Debian has no musl C++ run time.
# Usage: openwrt.sh [--release DIR]
# shellcheck source=firmware-builds/common.sh
source "$(dirname "$0")/common.sh"
[ $# -eq 0 ] || { echo "usage: $0 [--release DIR]" >&2; exit 2; }

work=$work_root/openwrt
recipe_dir=${release:-$packaging}/openwrt/mesh-plugin
cpu=24Kc
# The C library's build, as the toolchain's.
libc_cflags="-mips32r2 -mtune=24kc -msoft-float"
loader=/lib/ld-musl-mips-sf.so.1
target_optimization="-Os -pipe -mno-branch-likely -mips32r2 -mtune=24kc -fno-caller-saves -fno-plt -msoft-float"
mips16_cflags="-mips16 -minterlink-mips16"
target_cflags="$target_optimization $mips16_cflags"
hardening_cflags="-Wformat -Werror=format-security -fstack-protector -D_FORTIFY_SOURCE=1 -Wl,-z,now -Wl,-z,relro"

staging_dir=$work/staging_dir
toolchain=$staging_dir/toolchain-mips_24kc_gcc-12_musl
staging=$staging_dir/target-mips_24kc_musl
# The release form builds beside the checkout's, with the same toolchain.
build_dir=$work/build_dir/target-mips_24kc_musl${release:+-release}
cross=$toolchain/bin/mips-openwrt-linux-musl-
rootfs=$work/root-ath79${release:+-release}
dl_dir=$work/dl
include_stubs=$work/include-stubs

# musl, built once: kept while its flags and its build script stay the same.
make_libc() {
    local stamp=$toolchain/.musl-built-from made_from
    made_from="$libc_cflags $(sha256sum <"$source_dir/device-tests/build-musl.sh")"
    [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$made_from" ] && return
    run "$source_dir/device-tests/build-musl.sh" "$work/musl-source" "$toolchain" \
        "${debian_cross}gcc" "$libc_cflags"
    echo "$made_from" >"$stamp"
}

# The compilers on musl with its loader at OpenWrt's path, the binary tools,
# and libstdc++.so.6 holding the guard.
make_toolchain() {
    make_libc
    sed "s|-dynamic-linker [^ ]*|-dynamic-linker $loader|" "$toolchain/lib/musl-gcc.specs" \
        >"$toolchain/lib/openwrt.specs"
    make_cross_tools "$cross" "-specs=$toolchain/lib/openwrt.specs -msoft-float"
    run "${cross}gcc" -shared -fPIC -Os -Wl,-soname,libstdc++.so.6 \
        -o "$toolchain/lib/libstdc++.so.6" "$source_dir/device-tests/cxa_guard.c"
    ln -sf libstdc++.so.6 "$toolchain/lib/libstdc++.so"
}

# Just enough of OpenWrt's rules.mk and package.mk for make to read the
# package's Makefile and run its own Build/Prepare and install section;
# the rest of cmake.mk's part is the configure, build and install below.
make_include_stubs() {
    mkdir -p "$include_stubs"
    cat >"$include_stubs/rules.mk" <<EOF
INCLUDE_DIR:=$include_stubs
BUILD_DIR:=$build_dir
INSTALL_DIR:=install -d -m0755
DL_DIR:=$dl_dir
CP:=cp -fpR
EOF
    # The prepare stamp is named by the hash of the package's folder and its
    # PKG_FILE_DEPENDS, file names and times (include/depends.mk's find_md5,
    # md5sum for mkhash): an edit there names a stamp not yet made, which
    # prepares, and so configures and builds, the package again.
    cat >"$include_stubs/package.mk" <<'EOF'
PKG_BUILD_DIR:=$(BUILD_DIR)/$(PKG_NAME)-$(PKG_VERSION)
PKG_INSTALL_DIR:=$(PKG_BUILD_DIR)/ipkg-install
IPKG_DIR:=$(PKG_BUILD_DIR)/ipkg-mips_24kc/$(PKG_NAME)
DEP_FINDPARAMS:=-x "*/.svn*" -x ".*" -x "*:*" -x "*\!*" -x "* *" -x "*\\\#*" -x "*/.*_check" -x "*/.*.swp" -x "*/.pkgdir*"
find_md5=find $(wildcard $(1)) -type f $(patsubst -x,-and -not -path,$(DEP_FINDPARAMS) $(2)) -printf "%p%T@\n" | sort | md5sum | cut -d' ' -f1
STAMP_PREPARED=$(PKG_BUILD_DIR)/.prepared_$(shell $(call find_md5,${CURDIR} $(PKG_FILE_DEPENDS),))
# The default prepare, which a package may replace: its archive unpacked
# beside the build directory, whose name its top folder is.
define Build/Prepare
	xzcat $(DL_DIR)/$(PKG_SOURCE) | tar -C $(PKG_BUILD_DIR)/.. -xf -
endef
BuildPackage=$(eval $(Package/$(1)))$(eval $(call package_steps,$(1)))
define package_steps
$$(STAMP_PREPARED):
	@-rm -rf $$(PKG_BUILD_DIR)
	@mkdir -p $$(PKG_BUILD_DIR)
	$$(Build/Prepare)
	touch $$@
prepare: $$(STAMP_PREPARED)
package-install:
	$$(call Package/$(1)/install,$$(IPKG_DIR))
endef
print-%:
	@echo '$($*)'
EOF
    cat >"$include_stubs/cmake.mk" <<'EOF'
CMAKE_BINARY_DIR=$(PKG_BUILD_DIR)$(if $(CMAKE_BINARY_SUBDIR),/$(CMAKE_BINARY_SUBDIR))
EOF
}

# scripts/download.pl: the archive fetched (here from the release's folder,
# as from a mirror) into a temporary file, kept in DL_DIR only when its
# sha256 is PKG_HASH.
download_source() {
    local file hash found
    file=$(recipe_make print-PKG_SOURCE) hash=$(recipe_make print-PKG_HASH)
    mkdir -p "$dl_dir"
    rm -f "$dl_dir/$file"
    cp "$release/$file" "$dl_dir/$file.dl"
    found=$(sha256sum <"$dl_dir/$file.dl" | cut -d' ' -f1)
    if [ "$found" != "$hash" ]; then
        rm -f "$dl_dir/$file.dl"
        fail "Hash of the downloaded file does not match (file: $found, requested: $hash) - deleting download."
    fi
    mv "$dl_dir/$file.dl" "$dl_dir/$file"
}

recipe_make() {
    make --no-print-directory -C "$recipe_dir" TOPDIR="$include_stubs" "$@"
}

# The packages that DEPENDS names, each once: the + of a selected one, and
# the condition of one for a configuration (+CONFIG:package), left off;
# @conditions are none.
declared_dependencies() {
    local word
    for word in $(recipe_make print-DEPENDS); do
        word=${word#+}
        [[ $word == @* ]] || echo "${word##*:}"
    done | sort -u | tr '\n' ' '
}

# The package's Makefile in the feed folder RECIPE, as OpenWrt's make reads
# it: the project's version, a maintainer, the project's URL, prepared
# again after an edit of the source, a CMake build (cmake.mk, whose
# CMAKE_BINARY_DIR OpenWrt's CMake steps build in), CMake options that
# leave the install's paths as they are, and an install section that puts
# what the install put in the plug-in directory there, and nothing else.
check_recipe() {
    local recipe_dir=$1/mesh-plugin trial=$work/recipe-install version
    version=$(recipe_make print-PKG_VERSION)
    [ "$version" = "$(project_version)" ] ||
        fail "the package's PKG_VERSION $version is not the project's version $(project_version)"
    [ -n "$(recipe_make print-PKG_MAINTAINER)" ] || fail "the package names no PKG_MAINTAINER"
    [ "$(recipe_make print-URL)" = "$(project_homepage)" ] || fail "the package's URL is not $(project_homepage)"
    # A release's package builds its archive, which no edit changes.
    [ -n "$release" ] || check_rebuild_after_edit "$1"
    [ -n "$(recipe_make print-CMAKE_BINARY_DIR)" ] ||
        fail "the package includes no \$(INCLUDE_DIR)/cmake.mk: OpenWrt does not build it with CMake"
    [[ " $(recipe_make print-CMAKE_OPTIONS) " != *" -DCMAKE_INSTALL_"* ]] ||
        fail "the package's CMAKE_OPTIONS move the install: $(recipe_make print-CMAKE_OPTIONS)"
    rm -rf "$trial"
    mkdir -p "$trial/install$plugin_dir"
    touch "$trial/install$plugin_dir/$module_name"
    recipe_make PKG_INSTALL_DIR="$trial/install" IPKG_DIR="$trial/package" package-install ||
        fail "the package's install section fails on an install that puts the module in $plugin_dir"
    check_install "$trial/package"
}

# The checks of a MODULE as the package of the feed folder RECIPE ships it:
# built as the target's flags ask, and a DEPENDS that names what provides
# each library it needs (libc, which every package depends on, aside).
# And it fits the flash budget.
check_module_of_recipe() {
    local recipe_dir=$1/mesh-plugin module=$2
    check_module_for_flags "${cross}readelf" "$module" "${cross}gcc" "$cflags"
    check_dependencies "${cross}readelf" "$module" "$(declared_dependencies)" no
    check_flash_size "$module"
}

# The package's prepare stamp in a copy of the checkout, with the package's
# build directory under BUILD_DIR: the file name of the one stamp made.
prepared_stamp() {
    local copy=$1 build=$2
    make --no-print-directory -C "$copy/packaging/openwrt/mesh-plugin" TOPDIR="$include_stubs" \
        BUILD_DIR="$build" prepare >/dev/null || fail "the package does not prepare"
    (cd "$build"/mesh-plugin-* && ls -d .prepared_*)
}

# Editing the source rebuilds the package of the feed folder RECIPE, and
# nothing else does: in a copy of the checkout that holds it, a second
# prepare keeps the stamp, and one after an edit under src/ makes a new one.
check_rebuild_after_edit() {
    local copy=$work/edited-checkout build=$work/edited-build first second third
    rm -rf "$copy" "$build"
    mkdir -p "$copy"
    rsync -a --exclude /build --exclude /.git --exclude /packaging/openwrt "$source_dir/" "$copy/"
    cp -a "$1" "$copy/packaging/openwrt"
    first=$(prepared_stamp "$copy" "$build")
    second=$(prepared_stamp "$copy" "$build")
    [ "$second" = "$first" ] || fail "the package prepares again with nothing changed ($first, then $second)"
    touch "$copy/src/pelnor-plugin/mesh_plugin.cpp"
    third=$(prepared_stamp "$copy" "$build")
    [ "$third" != "$first" ] || fail "an edit under src/ leaves the package's prepare stamp $first as it was"
    echo "the package prepares again after an edit under src/ ($first, then $third), and only then"
}

# CONFIG_USE_APK, the default: the package's data also holds the list of
# its files at lib/apk/packages/PKG_NAME.list, one absolute path a line.
add_apk_file_list() {
    local dir=$1 list files
    list=$dir/lib/apk/packages/$(recipe_make print-PKG_NAME).list
    readarray -t files < <(files_under "$dir")
    mkdir -p "$(dirname "$list")"
    printf '/%s\n' "${files[@]}" >"$list"
}

make_toolchain
make_include_stubs
mkdir -p "$staging/usr/include" "$staging/include" "$staging/usr/lib" "$staging/lib"

recipes=${release:-$packaging}/openwrt
check_recipe "$recipes"
[ -z "$release" ] || download_source
version=$(recipe_make print-PKG_VERSION)
pkg_build_dir=$(recipe_make print-PKG_BUILD_DIR)
pkg_install_dir=$(recipe_make print-PKG_INSTALL_DIR)
ipkg_dir=$(recipe_make print-IPKG_DIR)
cmake_binary_dir=$(recipe_make print-CMAKE_BINARY_DIR)
package_options=$(recipe_make print-CMAKE_OPTIONS)
rm -rf "$pkg_build_dir"
recipe_make prepare
# The licence files the package names, which the image's licence list takes
# from the prepared source.
license_files=$(recipe_make print-PKG_LICENSE_FILES)
[ -n "$license_files" ] || fail "the package names no PKG_LICENSE_FILES"
for file in $license_files; do
    [ -f "$pkg_build_dir/$file" ] || fail "the package's licence file $file is not in its source"
done


# rules.mk and include/hardening.mk: TARGET_CFLAGS, TARGET_CXXFLAGS and
# TARGET_LDFLAGS, as cmake.mk passes them (TARGET_CPPFLAGS, staging's -I, it
# does not pass). The build directory's map is a macro map,
# -fmacro-prefix-map (iremap), unless CONFIG_REPRODUCIBLE_DEBUG_INFO
# (default BUILDBOT) makes it a file map; OpenWrt's own gcc also takes
# -fhonour-copts before it, which Debian's does not know. TARGET_CXXFLAGS
# is TARGET_CFLAGS with CONFIG_USE_MIPS16's flags added once more.
cflags="$target_optimization -fmacro-prefix-map=$pkg_build_dir=mesh-plugin-$version $mips16_cflags $hardening_cflags"
cxxflags="$cflags $mips16_cflags"
[ -n "$release" ] || reject_planted_faults "${cross}gcc" "$cflags"
ldflags="-L$toolchain/usr/lib -L$toolchain/lib -fuse-ld=bfd -znow -zrelro"
shared_ldflags="$ldflags -Wl,-Bsymbolic-functions"
mkdir -p "$cmake_binary_dir"
(
    cd "$cmake_binary_dir" || exit
    # shellcheck disable=SC2086 # the package's options are a list of words
    CFLAGS="$cflags" CXXFLAGS="$cxxflags" LDFLAGS="$ldflags" run cmake \
        --no-warn-unused-cli \
        -DCMAKE_SYSTEM_NAME=Linux \
        -DCMAKE_SYSTEM_VERSION=1 \
        -DCMAKE_SYSTEM_PROCESSOR=mips \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG \
        -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
        -DCMAKE_C_COMPILER_LAUNCHER= \
        -DCMAKE_C_COMPILER="${cross}gcc" \
        -DCMAKE_CXX_COMPILER_LAUNCHER= \
        -DCMAKE_CXX_COMPILER="${cross}g++" \
        -DCMAKE_ASM_COMPILER_LAUNCHER= \
        -DCMAKE_ASM_COMPILER="${cross}gcc" \
        -DCMAKE_EXE_LINKER_FLAGS:STRING="$ldflags" \
        -DCMAKE_MODULE_LINKER_FLAGS:STRING="$shared_ldflags" \
        -DCMAKE_SHARED_LINKER_FLAGS:STRING="$shared_ldflags" \
        -DCMAKE_AR="${cross}gcc-ar" \
        -DCMAKE_NM="${cross}gcc-nm" \
        -DCMAKE_RANLIB="${cross}gcc-ranlib" \
        -DCMAKE_FIND_ROOT_PATH="$staging/usr;$toolchain" \
        -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
        -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
        -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
        -DCMAKE_STRIP=: \
        -DCMAKE_INSTALL_PREFIX=/usr \
        -DDL_LIBRARY="$staging" \
        -DCMAKE_PREFIX_PATH="$staging" \
        -DCMAKE_SKIP_RPATH=TRUE \
        -DCMAKE_EXPORT_PACKAGE_REGISTRY=FALSE \
        -DCMAKE_EXPORT_NO_PACKAGE_REGISTRY=TRUE \
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=FALSE \
        -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=TRUE \
        -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=FALSE \
        -DCMAKE_FIND_PACKAGE_NO_SYSTEM_PACKAGE_REGISTRY=TRUE \
        -DCMAKE_GENERATOR=Ninja \
        $package_options \
        "$pkg_build_dir"
)
# cmake.mk passes no BUILD_TESTING: the project's own default must leave
# the tests out of this cross build.
grep -qx 'BUILD_TESTING:BOOL=OFF' "$cmake_binary_dir/CMakeCache.txt" ||
    fail "the project's default builds its tests in OpenWrt's build"
run ninja -j "$jobs" -C "$cmake_binary_dir"
DESTDIR=$pkg_install_dir run ninja -j "$jobs" -C "$cmake_binary_dir" install
check_install "$pkg_install_dir"
check_installed_unstripped "${cross}readelf" "$pkg_install_dir$plugin_dir/$module_name"

recipe_make package-install
shipped=$ipkg_dir$plugin_dir/$module_name
# With CONFIG_USE_SSTRIP off, rstrip.sh runs strip with the default
# CONFIG_STRIP_ARGS; shown for the comparison only.
strip_all_copy=$work/$module_name.strip-all
"${cross}strip" --strip-all -o "$strip_all_copy" "$shipped"
print_flash_size "$strip_all_copy"
# rstrip.sh with CONFIG_USE_SSTRIP, the default on musl: sstrip -z, which
# leaves no section headers.
find "$ipkg_dir" -type f -name '*.so*' -exec "$source_dir/firmware-builds/sstrip.py" -z {} +
# The package's files: the module alone, the data of the ipk that
# CONFIG_USE_APK off makes, and of the apk beside the list.
check_install "$ipkg_dir"
add_apk_file_list "$ipkg_dir"
check_module_of_recipe "$recipes" "$shipped"
check_linkage "${cross}readelf" "$shipped" musl "${cross}gcc" "$cflags"

# The device: musl's loader and libc in /lib, the C++ run time in /usr/lib.
rm -rf "$rootfs"
mkdir -p "$rootfs/lib" "$rootfs/usr/lib"
cp -L "$toolchain/lib/libc.so" "$rootfs/lib/"
ln -s libc.so "$rootfs$loader"
cp -L "$toolchain/lib/libstdc++.so.6" "$rootfs/usr/lib/"
cp -a "$ipkg_dir/." "$rootfs/"
add_device_host "$rootfs" "${cross}gcc" "$target_cflags"
load_on_userland "$rootfs" "$cpu"

# The release form's module is the same code: only the checkout's is counted.
[ -n "$release" ] && exit
QEMU_LD_PREFIX=$rootfs QEMU_CPU=$cpu count_read_cost "$cmake_binary_dir" \
    "$cmake_binary_dir/src/pelnor-plugin/$module_name"
"$source_dir/firmware-builds/release-form.sh" openwrt
