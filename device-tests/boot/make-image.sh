#!/usr/bin/env bash
# Makes the booted device's initramfs, a gzip-compressed cpio archive, from
# a manifest: one line per file, the folder in the image and the file on
# this machine, separated by a tab. A file is copied as what it links to; a
# folder's contents are copied into the image's folder.
# Usage: make-image.sh MANIFEST IMAGE
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 MANIFEST IMAGE" >&2; exit 2; }

manifest=$1 image=$2

mkdir -p "$(dirname "$image")"
stage=$(mktemp -d "$image.XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/root"
while IFS=$'\t' read -r folder file; do
    mkdir -p "$stage/root/$folder"
    if [ -d "$file" ]; then
        cp -RL "$file/." "$stage/root/$folder/"
    else
        cp -L "$file" "$stage/root/$folder/"
    fi
done <"$manifest"

(cd "$stage/root" && find . -print0 | LC_ALL=C sort -z |
    cpio --null --create --format=newc --owner=0:0 --reproducible --quiet) | gzip -9n >"$stage/image"
mv "$stage/image" "$image"
