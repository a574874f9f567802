#!/usr/bin/env bash
# Checks a built module the way the device's loader will see it.
# Usage: check_module_elf.sh [--stack-protector] READELF NM MODULE ELFCLASS BYTE_ORDER LIBRARY...
#   --stack-protector: the module was compiled with a stack protector, so it
#   may import its guard and failure handler;
#   ELFCLASS is ELF32 or ELF64; BYTE_ORDER is "big endian" or "little endian";
#   LIBRARY are those the module may name as needed.
set -euo pipefail
usage="usage: $0 [--stack-protector] READELF NM MODULE ELFCLASS BYTE_ORDER LIBRARY..."
stack_protector=no
[ "${1:-}" = --stack-protector ] && { stack_protector=yes; shift; }
[ $# -ge 5 ] || { echo "$usage" >&2; exit 2; }

readelf=$1 nm=$2 module=$3 class=$4 byte_order=$5
shift 5
allowed_libraries=$(printf '%s\n' "$@")
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# What the module may take from outside: the host's functions, the C
# library's string functions and the run time's one-time-initialisation guard.
allowed_imports='clogger__info clogger__err message_if_get_zaripc zicmd_docommand csock_getline
csock_close pidfile_read slab_dstrdup slab_cbcontext_free
strcmp strlen memcpy memset memcmp
__cxa_guard_acquire __cxa_guard_release'
if [ "$stack_protector" = yes ]; then
    allowed_imports+=' __stack_chk_fail __stack_chk_guard'
fi

header=$("$readelf" -hW "$module") || { echo "FAIL: not an ELF file: $module"; exit 1; }
grep -Eq "Class:[[:space:]]+$class\$" <<<"$header" || fail "class is not $class"
grep -q "Data:.*, $byte_order" <<<"$header" || fail "byte order is not $byte_order"
grep -Eq 'Type:[[:space:]]+DYN ' <<<"$header" || fail "not a shared object"

dynamic=$("$readelf" -dW "$module")
grep -q 'Library soname: \[libmesh_plugin.so.0\]' <<<"$dynamic" || fail "SONAME is not libmesh_plugin.so.0"
grep -Eq '\(TEXTREL\)|FLAGS.*TEXTREL' <<<"$dynamic" && fail "text relocations"
# The loader finds the module's symbols through a hash table: DT_HASH, or
# the GNU one (for MIPS DT_MIPS_XHASH, which glibc's loader reads in its
# place), as a build that links with --hash-style=gnu leaves alone.
hash_tables=$(sed -n 's/.*(\(HASH\|GNU_HASH\|MIPS_XHASH\)).*/\1/p' <<<"$dynamic")
[ -n "$hash_tables" ] || fail "no hash table: the loader finds no symbol"
# The device must provide each library the module names.
for library in $(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic"); do
    grep -qxF -- "$library" <<<"$allowed_libraries" || fail "needs $library"
done

exports=$("$nm" -D --defined-only "$module" | awk '$2 ~ /^[A-Z]$/ { print $3 }')
[ "$exports" = MeshPlugin_Register ] || fail "exports are not exactly MeshPlugin_Register:" $exports

imports=$("$nm" -D --undefined-only "$module" | awk '{ print $NF }' | sed 's/@.*//')
for symbol in $imports; do
    grep -qw -- "$symbol" <<<"$allowed_imports" || fail "imports $symbol"
done
# The module object is constructed under the run time's thread-safe guard.
for symbol in __cxa_guard_acquire __cxa_guard_release; do
    grep -qx -- "$symbol" <<<"$imports" || fail "does not import $symbol"
done

if [ "$failures" -ne 0 ]; then
    echo "$module: $failures check(s) failed"
    exit 1
fi
echo "$module: $class, $byte_order, SONAME libmesh_plugin.so.0, exports MeshPlugin_Register only, needs" $(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic")"; hash table" $hash_tables
