#!/usr/bin/env bash
# Installs a build stripped into a scratch DESTDIR and shows that a debugger
# finds the source line of an address inside MeshPlugin_Register of the
# stripped module through its installed debug info: by build id, and with
# --debug-link also through the module's debug link, whose checksum the
# debugger verifies.
# Usage: check_debug_lookup.sh [--debug-link] CMAKE BUILD_DIR CONFIG NM READELF GDB PLUGIN_DIR DEBUG_DIR
#   CONFIG is the configuration built (may be empty); PLUGIN_DIR and
#   DEBUG_DIR are the absolute install directories.
set -euo pipefail
usage="usage: $0 [--debug-link] CMAKE BUILD_DIR CONFIG NM READELF GDB PLUGIN_DIR DEBUG_DIR"
debug_link=no
[ "${1:-}" = --debug-link ] && { debug_link=yes; shift; }
[ $# -eq 8 ] || { echo "$usage" >&2; exit 2; }
cmake=$1 build=$2 config=$3 nm=$4 readelf=$5 gdb=$6 plugin_dir=$7 debug_dir=$8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
destdir=$work/root
DESTDIR=$destdir "$cmake" --install "$build" ${config:+--config "$config"} --strip >/dev/null
DESTDIR=$destdir "$cmake" --install "$build" ${config:+--config "$config"} --component debug >/dev/null
module=$destdir$plugin_dir/libmesh_plugin.so.0

# Whatever line the debugger finds must come from the separate file.
if "$readelf" -SW "$module" | grep -Eq '\.(symtab|debug_info|debug_line) '; then
    echo "FAIL: the installed module is not stripped"
    exit 1
fi

# The middle of MeshPlugin_Register, from the dynamic symbol table.
read -r start size < <("$nm" -DS "$module" | awk '$4 == "MeshPlugin_Register" { print $1, $2 }')
address=$(printf '0x%x' $(((0x$start + 0x$size / 2) & ~3)))

failures=0
# How (a name), the debug directory the debugger searches, the module.
resolves() {
    local output
    output=$("$gdb" -nx -batch -iex 'set debuginfod enabled off' -ex "set debug-file-directory $2" \
        -ex "file $3" -ex "info line *$address" 2>&1)
    if grep -Eq "^Line [0-9]+ of \".*/mesh_plugin\\.cpp\" .*<MeshPlugin_Register" <<<"$output"; then
        echo "$1: $address resolves to $(grep -o 'Line [0-9]* of "[^"]*"' <<<"$output")"
    else
        echo "FAIL: $1: $address does not resolve to a line of mesh_plugin.cpp:"
        echo "$output"
        failures=$((failures + 1))
    fi
}
resolves "by build id" "$destdir$debug_dir" "$module"

if [ "$debug_link" = yes ]; then
    # The link names the debug file; a debugger looks for it beside the module.
    link=$("$readelf" --string-dump=.gnu_debuglink "$module" | sed -n 's/^ *\[ *0\] *//p')
    beside=$work/beside
    mkdir "$beside"
    cp "$module" "$beside/"
    cp "$(find "$destdir$debug_dir/.build-id" -name "$link")" "$beside/"
    resolves "by debug link $link" "$work/nowhere" "$beside/libmesh_plugin.so.0"
fi

[ "$failures" -eq 0 ]
