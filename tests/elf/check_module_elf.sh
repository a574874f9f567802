#!/usr/bin/env bash
# Checks a built module the way the device's loader will see it, reading
# only what the loader reads (the ELF header, the program headers, the
# dynamic segment and the symbols its hash table counts), so that it holds
# on a module without section headers too: what it may import and name is
# listed beside its source, in src/pelnor-plugin/imports.txt and
# libraries.txt.
# Usage: check_module_elf.sh [--stack-protector] [--cxx-runtime] [--c-library USERLAND]
#                            READELF MODULE ELFCLASS BYTE_ORDER
#   --stack-protector: the module was compiled with a stack protector, so it
#   may import its guard and failure handler, and with --c-library name the
#   userland's loader where that holds the guard;
#   --cxx-runtime: it may name the C++ run time as needed;
#   --c-library USERLAND: it may name the C library of USERLAND (glibc, musl
#   or uClibc-ng) as needed;
#   ELFCLASS is ELF32 or ELF64; BYTE_ORDER is "big endian" or "little endian".
set -euo pipefail
usage="usage: $0 [--stack-protector] [--cxx-runtime] [--c-library USERLAND] READELF MODULE ELFCLASS BYTE_ORDER"
stack_protector=no cxx_runtime=no c_library_of=
while [ $# -gt 0 ]; do
    case $1 in
    --stack-protector) stack_protector=yes; shift ;;
    --cxx-runtime) cxx_runtime=yes; shift ;;
    --c-library) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }; c_library_of=$2; shift 2 ;;
    --*) echo "$usage" >&2; exit 2 ;;
    *) break ;;
    esac
done
[ $# -eq 4 ] || { echo "$usage" >&2; exit 2; }

readelf=$1 module=$2 class=$3 byte_order=$4
here=$(dirname "$0")
linkage=$here/../../src/pelnor-plugin
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The symbols of a KIND in imports.txt, one a line.
imports_of_kind() {
    awk -v kind="$1" '$1 !~ /^#/ && $2 == kind { print $1 }' "$linkage/imports.txt"
}
# The names a USERLAND (or * for all) gives the libraries of a ROLE in
# libraries.txt, one a line.
libraries() {
    awk -v userland="$1" -v role="$2" '$1 !~ /^#/ && $1 == userland && $2 == role { print $3 }' \
        "$linkage/libraries.txt"
}

# What the module may take from outside: the host's functions, the C
# library's string functions and the run time's one-time-initialisation
# guard, which it must take.
guard=$(imports_of_kind guard)
allowed_imports=$(imports_of_kind host; imports_of_kind c-library; echo "$guard")
if [ "$stack_protector" = yes ]; then
    allowed_imports+=$'\n'$(imports_of_kind stack-protector)
fi
# The libraries it may name, each of which the device must provide.
allowed_libraries=
if [ "$cxx_runtime" = yes ]; then
    allowed_libraries+=$(libraries '*' cxx-runtime)$'\n'
fi
if [ -n "$c_library_of" ]; then
    c_library=$(libraries "$c_library_of" c-library)
    [ -n "$c_library" ] || { echo "$0: no C library of the userland $c_library_of in $linkage/libraries.txt" >&2; exit 2; }
    allowed_libraries+=$c_library$'\n'
    if [ "$stack_protector" = yes ]; then
        allowed_libraries+=$(libraries "$c_library_of" loader)
    fi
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

# Every symbol the loader finds, of every binding and type: BINDING TYPE
# DEFINED NAME.
symbols=$("$here/dynamic_symbols.py" "$module") || { echo "FAIL: no dynamic symbols the loader reads"; exit 1; }
# An export is any symbol defined for other objects to bind to, function or
# data, weak or not.
exports=$(awk '$1 != "LOCAL" && $3 == "yes" { print $4 }' <<<"$symbols" | LC_ALL=C sort)
[ "$exports" = MeshPlugin_Register ] || fail "exports are not exactly MeshPlugin_Register:" $exports

# An import is any reference the loader resolves, weak ones too: a weak
# reference to what the host lacks loads as a null address.
imports=$(awk '$1 != "LOCAL" && $3 == "no" { print $4 }' <<<"$symbols" | LC_ALL=C sort -u)
for symbol in $imports; do
    grep -qxF -- "$symbol" <<<"$allowed_imports" || fail "imports $symbol"
done
# The module object is constructed under the run time's thread-safe guard.
for symbol in $guard; do
    grep -qxF -- "$symbol" <<<"$imports" || fail "does not import $symbol"
done

if [ "$failures" -ne 0 ]; then
    echo "$module: $failures check(s) failed"
    exit 1
fi
echo "$module: $class, $byte_order, SONAME libmesh_plugin.so.0, exports MeshPlugin_Register only, needs" $(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic")"; hash table" $hash_tables
