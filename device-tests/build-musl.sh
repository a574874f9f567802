#!/usr/bin/env bash
# Builds musl, the C library of many small devices, from Debian's source
# package with the project's cross compiler, and installs it under PREFIX:
# loader, shared library, headers and the specs file that makes the cross
# gcc compile and link against it (gcc -specs PREFIX/lib/musl-gcc.specs).
# Usage: build-musl.sh SOURCE_DIR PREFIX CC [CFLAGS]
#   SOURCE_DIR receives the unpacked source once; every build shares it.
# Its makes take their jobs from the caller's jobserver (cmake/sub-build.sh
# runs it so); without one they run a job at a time.
set -euo pipefail
[ $# -eq 3 ] || [ $# -eq 4 ] || { echo "usage: $0 SOURCE_DIR PREFIX CC [CFLAGS]" >&2; exit 2; }

source_dir=$1 prefix=$2 cc=$3 cflags=${4:-}
build=$prefix.build
log=$build.log

# Builds may start together: one fetches the source, the others wait for it.
mkdir -p "$(dirname "$source_dir")" "$(dirname "$prefix")"
exec 9>"$source_dir.lock"
flock 9
if [ ! -x "$source_dir/configure" ]; then
    download=$(mktemp -d "$source_dir.download.XXXXXX")
    (cd "$download" && apt-get source -qq musl) >"$log" 2>&1 || {
        cat "$log" >&2
        echo "build-musl: apt-get source musl failed; scripts/install-deps.sh adds the deb-src entry it needs" >&2
        exit 1
    }
    rm -rf "$source_dir"
    mv "$download"/musl-*/ "$source_dir"
    rm -rf "$download"
fi
exec 9>&-

rm -rf "$build" "$prefix"
mkdir -p "$build"
cd "$build"
{
    CC="$cc $cflags" "$source_dir/configure" --target=mips-linux-gnu --disable-static \
        --enable-wrapper=gcc --prefix="$prefix" --syslibdir="$prefix/lib"
    make
    make install
} >"$log" 2>&1 || {
    tail -40 "$log" >&2
    exit 1
}

# gcc's crtbegin and crtend are built for the compiler's own core and float
# ABI (release 2, hard float), and a C program needs neither.
sed -i 's| crtbeginS.o%s||; s|crtendS.o%s ||' "$prefix/lib/musl-gcc.specs"
