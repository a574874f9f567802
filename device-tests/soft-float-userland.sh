#!/usr/bin/env bash
# Makes a glibc userland as a soft-float device's loader sees it: private
# copies of the target's loader and of the libraries the module pulls in,
# and of the host program, each declaring soft float.
#
# Debian builds no soft-float glibc for mips. glibc's loader lets an object
# join a process by the FP ABI that the object and those already loaded
# declare in their MIPS ABI flags (byte 7 of that segment), not by their
# code. Copies declaring soft float therefore meet the module exactly as a
# soft-float userland would; their code stays the hard-float build, which a
# core with an FPU (-cpu 74Kf) runs.
# Usage: soft-float-userland.sh READELF SYSROOT HOST OUT LIBRARY...
#   LIBRARY: the loader and the libraries, by name in SYSROOT/lib
#   Run: qemu-mips -cpu 74Kf -L OUT OUT/bin/HOST ...
set -euo pipefail
[ $# -ge 5 ] || { echo "usage: $0 READELF SYSROOT HOST OUT LIBRARY..." >&2; exit 2; }

readelf=$1 sysroot=$2 host=$3 out=$4
shift 4
soft_float='\003'

rm -rf "$out"
mkdir -p "$out/lib" "$out/bin"
for library in "$@"; do
    cp -L "$sysroot/lib/$library" "$out/lib/"
done
cp "$host" "$out/bin/"

for object in "$out"/lib/* "$out"/bin/*; do
    flags=$("$readelf" -lW "$object" | awk '$1 == "ABIFLAGS" { print $2 }')
    [ -n "$flags" ] || { echo "$object: no MIPS ABI flags" >&2; exit 1; }
    printf "$soft_float" | dd of="$object" bs=1 seek=$((flags + 7)) conv=notrunc status=none
    grep -qx 'FP ABI: Soft float' <<<"$("$readelf" -A "$object")" || { echo "$object: not soft float" >&2; exit 1; }
done
