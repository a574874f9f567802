#!/usr/bin/env bash
# Installs a build into scratch DESTDIRs, whole and by component, and checks
# that exactly the module and its debug info by build id land, where they
# belong: no test, tool or development symlink comes along.
# Usage: check_install_layout.sh CMAKE BUILD_DIR READELF BUILT_MODULE PLUGIN_DIR DEBUG_DIR
#   PLUGIN_DIR and DEBUG_DIR are the absolute install directories.
set -euo pipefail
[ $# -eq 6 ] || { echo "usage: $0 CMAKE BUILD_DIR READELF BUILT_MODULE PLUGIN_DIR DEBUG_DIR" >&2; exit 2; }
cmake=$1 build=$2 readelf=$3 built_module=$4 plugin_dir=$5 debug_dir=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build_id=$("$readelf" -n "$built_module" | sed -n 's/.*Build ID: //p')
[ -n "$build_id" ] || { echo "FAIL: the built module has no build id"; exit 1; }
module=$plugin_dir/libmesh_plugin.so.0
debug_file=$debug_dir/.build-id/${build_id:0:2}/${build_id:2}.debug

failures=0
# COMPONENT (empty: the whole install), then the files it must install.
check() {
    local component=$1 destdir=$work/${1:-all}
    shift
    DESTDIR=$destdir "$cmake" --install "$build" ${component:+--component "$component"} >/dev/null
    local installed expected
    installed=$(cd "$destdir" && find . \( -type f -o -type l \) | sed 's/^\.//' | sort)
    expected=$(printf '%s\n' "$@" | sort)
    if [ "$installed" != "$expected" ]; then
        echo "FAIL: install ${component:-of everything} lays out:"
        echo "$installed"
        echo "instead of:"
        echo "$expected"
        failures=$((failures + 1))
    fi
}
check "" "$module" "$debug_file"
check module "$module"
check debug "$debug_file"

[ "$failures" -eq 0 ] || exit 1
echo "installs $module and $debug_file, nothing else"
