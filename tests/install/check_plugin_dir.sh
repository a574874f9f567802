#!/usr/bin/env bash
# Configures the module alone as this build is, but with MESH_PLUGIN_DIR
# given on the command line as an integrator gives it (-DMESH_PLUGIN_DIR=
# VALUE, no type), relative and absolute, installs each with the prefix
# /usr into a scratch DESTDIR and checks that the module lands under the
# prefix or in the absolute folder, and nowhere else.
# Usage: check_plugin_dir.sh CMAKE GENERATOR CONFIG INITIAL_CACHE SOURCE_DIR
#   CONFIG is the configuration built (may be empty); INITIAL_CACHE
#   configures the module as this build does.
set -euo pipefail
usage="usage: $0 CMAKE GENERATOR CONFIG INITIAL_CACHE SOURCE_DIR"
[ $# -eq 5 ] || { echo "$usage" >&2; exit 2; }
cmake=$1 generator=$2 config=$3 initial_cache=$4 source_dir=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$work/build
prefix=/usr
# Each row: MESH_PLUGIN_DIR, then the folder the module installs to.
rows=("lib/pelnor $prefix/lib/pelnor"
      "/opt/pelnor/modules /opt/pelnor/modules")

# Output: what was run and its log, on failure only.
run() {
    "$@" >"$work/log" 2>&1 || { echo "FAIL: $*"; cat "$work/log"; exit 1; }
}
failures=0
for i in "${!rows[@]}"; do
    read -r plugin_dir expected_dir <<<"${rows[$i]}"
    destdir=$work/root$i
    # From the scratch folder, which a relative value must not become part of.
    (cd "$work" && run "$cmake" -S "$source_dir" -B "$build" -G "$generator" -C "$initial_cache" \
        -DBUILD_TESTING=OFF -DMESH_PLUGIN_DIR="$plugin_dir")
    run "$cmake" --build "$build" ${config:+--config "$config"} --target mesh_plugin
    DESTDIR=$destdir run "$cmake" --install "$build" ${config:+--config "$config"} --prefix "$prefix" \
        --component module
    installed=$(cd "$destdir" && find . \( -type f -o -type l \) | sed 's/^\.//')
    if [ "$installed" = "$expected_dir/libmesh_plugin.so.0" ]; then
        echo "MESH_PLUGIN_DIR=$plugin_dir installs $installed"
    else
        echo "FAIL: MESH_PLUGIN_DIR=$plugin_dir installs, with the prefix $prefix:"
        echo "$installed"
        echo "instead of $expected_dir/libmesh_plugin.so.0"
        failures=$((failures + 1))
    fi
done

[ "$failures" -eq 0 ]
