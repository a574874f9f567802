#!/usr/bin/env bash
# Builds the module again as from another checkout, at another path (a
# symbolic link to this source tree, built in another folder), and checks
# that the module it ships is byte for byte the one this build ships, and
# that neither module nor debug info, of either build, names a source or
# build directory.
# Usage: check_other_checkout.sh [--macro-prefix-map] CMAKE GENERATOR CONFIG INITIAL_CACHE SOURCE_DIR BUILD_DIR SHIPPED_MODULE DEBUG_DIR
#   --macro-prefix-map: the flags map __FILE__ themselves, as OpenWrt's do
#   (-fmacro-prefix-map=CHECKOUT=NAME, each build its own checkout), which
#   leaves the module to map its debug info alone; this checkout is then
#   built again with such flags too, beside the other, and the two compared.
#   INITIAL_CACHE configures the module as this build does; SHIPPED_MODULE
#   (the file that installs as the module) and DEBUG_DIR (its split debug
#   info) lie inside BUILD_DIR.
set -euo pipefail
usage="usage: $0 [--macro-prefix-map] CMAKE GENERATOR CONFIG INITIAL_CACHE SOURCE_DIR BUILD_DIR SHIPPED_MODULE DEBUG_DIR"
macro_prefix_map=no
[ "${1:-}" = --macro-prefix-map ] && { macro_prefix_map=yes; shift; }
[ $# -eq 8 ] || { echo "$usage" >&2; exit 2; }
cmake=$1 generator=$2 config=$3 initial_cache=$4 source_dir=$5 build_dir=$6 shipped=$7 debug_dir=$8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
checkout=$work/other-checkout
other_build=$work/other-build
ln -s "$source_dir" "$checkout"
# Output: what was run and its log, on failure only.
run() {
    "$@" >"$work/log" 2>&1 || { echo "FAIL: $*"; cat "$work/log"; exit 1; }
}
# Builds the module from the checkout SOURCE into BUILD, configured as this
# build is, with the flags' own map of SOURCE for __FILE__ where asked.
build_module() {
    local source=$1 build=$2 cache=$initial_cache
    if [ "$macro_prefix_map" = yes ]; then
        cache=$build.cmake
        # The map is quoted in the flags, as a path with a space needs.
        printf '%s\n' "include([==[$initial_cache]==])" \
            "string(APPEND CMAKE_CXX_FLAGS [==[ \"-fmacro-prefix-map=$source=mesh-plugin\"]==])" \
            'set(CMAKE_CXX_FLAGS "${CMAKE_CXX_FLAGS}" CACHE STRING "" FORCE)' >"$cache"
    fi
    run "$cmake" -S "$source" -B "$build" -G "$generator" -C "$cache" -DBUILD_TESTING=OFF
    run "$cmake" --build "$build" --config "$config" --target mesh_plugin
}
if [ "$macro_prefix_map" = yes ]; then
    this_build=$work/this-build
    build_module "$source_dir" "$this_build"
    shipped=$this_build/${shipped#"$build_dir"/}
    debug_dir=$this_build/${debug_dir#"$build_dir"/}
    build_dir=$this_build
fi
build_module "$checkout" "$other_build"
other_shipped=$other_build/${shipped#"$build_dir"/}
other_debug_dir=$other_build/${debug_dir#"$build_dir"/}

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
cmp -s "$shipped" "$other_shipped" || fail "the module built from $checkout differs from $shipped"
mapfile -t debug_files < <(find "$debug_dir" "$other_debug_dir" -type f)
for file in "$shipped" "$other_shipped" "${debug_files[@]}"; do
    for directory in "$source_dir" "$build_dir" "$checkout" "$other_build"; do
        ! grep -qaF "$directory" "$file" || fail "$file names $directory"
    done
done

[ "$failures" -eq 0 ] || exit 1
echo "$shipped: the same from $checkout, and no build names a source or build directory"
