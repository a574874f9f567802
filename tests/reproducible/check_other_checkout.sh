#!/usr/bin/env bash
# Builds the module again as from another checkout, at another path (a
# symbolic link to this source tree, built in another folder), and checks
# that the module it ships is byte for byte the one this build ships, and
# that neither module nor debug info, of either build, names a source or
# build directory.
# Usage: check_other_checkout.sh CMAKE GENERATOR CONFIG INITIAL_CACHE SOURCE_DIR BUILD_DIR SHIPPED_MODULE DEBUG_DIR
#   INITIAL_CACHE configures the module as this build does; SHIPPED_MODULE
#   (the file that installs as the module) and DEBUG_DIR (its split debug
#   info) lie inside BUILD_DIR.
set -euo pipefail
[ $# -eq 8 ] || {
    echo "usage: $0 CMAKE GENERATOR CONFIG INITIAL_CACHE SOURCE_DIR BUILD_DIR SHIPPED_MODULE DEBUG_DIR" >&2
    exit 2
}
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
run "$cmake" -S "$checkout" -B "$other_build" -G "$generator" -C "$initial_cache" -DBUILD_TESTING=OFF
run "$cmake" --build "$other_build" --config "$config" --target mesh_plugin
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
