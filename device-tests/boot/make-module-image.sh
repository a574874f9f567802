#!/usr/bin/env bash
# Makes the read-only image a device carries the module in: the install of a
# build tree's component "module" under PREFIX, as a firmware build system
# installs it, in an xz-compressed squashfs image (the same bytes from the
# same module), and prints its size and how much of it the file system
# fills (squashfs pads the image to a multiple of 4 KiB).
# Usage: make-module-image.sh CMAKE MKSQUASHFS BUILD_DIR PREFIX IMAGE
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 CMAKE MKSQUASHFS BUILD_DIR PREFIX IMAGE" >&2; exit 2; }

cmake=$1 mksquashfs=$2 build_dir=$3 prefix=$4 image=$5

mkdir -p "$(dirname "$image")"
stage=$(mktemp -d "$image.XXXXXX")
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage/root "$cmake" --install "$build_dir" --prefix "$prefix" --component module >"$stage/install.log" ||
    { cat "$stage/install.log" >&2; exit 1; }
"$mksquashfs" "$stage/root" "$stage/image" -comp xz -noappend -all-root -no-xattrs \
    -mkfs-time 0 -all-time 0 -quiet -no-progress
mv "$stage/image" "$image"
# The superblock's bytes_used: 64 bits, little-endian, at offset 40.
used=$(od -An -t u8 -j 40 -N 8 --endian=little "$image" | tr -d ' ')
echo "$(basename "$image"): $(stat -c %s "$image") bytes, $used of them the file system"
