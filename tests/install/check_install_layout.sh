#!/usr/bin/env bash
# Installs a build into scratch DESTDIRs, whole and by component, and checks
# that exactly what each must install lands, where it belongs: the module
# alone unless the debug info is asked for by name, and no test, tool or
# development symlink. The module installs as the build made it, stripped
# only where the build made a stripped copy to ship.
# Usage: check_install_layout.sh CMAKE BUILD_DIR CONFIG READELF SHIPPED_MODULE PLUGIN_DIR DEBUG_DIR
#   CONFIG is the configuration built (may be empty); SHIPPED_MODULE the
#   built file that installs as the module; PLUGIN_DIR and DEBUG_DIR are the
#   absolute install directories.
set -euo pipefail
usage="usage: $0 CMAKE BUILD_DIR CONFIG READELF SHIPPED_MODULE PLUGIN_DIR DEBUG_DIR"
[ $# -eq 7 ] || { echo "$usage" >&2; exit 2; }
cmake=$1 build=$2 config=$3 readelf=$4 shipped_module=$5 plugin_dir=$6 debug_dir=$7

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build_id=$("$readelf" -n "$shipped_module" | sed -n 's/.*Build ID: //p')
[ -n "$build_id" ] || { echo "FAIL: the built module has no build id"; exit 1; }
module=$plugin_dir/libmesh_plugin.so.0
debug_file=$debug_dir/.build-id/${build_id:0:2}/${build_id:2}.debug

failures=0
# COMPONENT (empty: the install without one), then the files it must install.
check() {
    local component=$1 destdir=$work/${1:-all}
    shift
    DESTDIR=$destdir "$cmake" --install "$build" ${config:+--config "$config"} \
        ${component:+--component "$component"} >/dev/null
    local installed expected
    installed=$(cd "$destdir" && find . \( -type f -o -type l \) | sed 's/^\.//' | sort)
    expected=$(printf '%s\n' "$@" | sort)
    if [ "$installed" != "$expected" ]; then
        echo "FAIL: install ${component:+of component $component }lays out:"
        echo "$installed"
        echo "instead of:"
        echo "$expected"
        failures=$((failures + 1))
    fi
}
check "" "$module"
check module "$module"
check debug "$debug_file"
cmp -s "$shipped_module" "$work/all$module" ||
    { echo "FAIL: the installed module is not $shipped_module as built"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || exit 1
echo "installs $module as built, and with --component debug $debug_file; nothing else"
