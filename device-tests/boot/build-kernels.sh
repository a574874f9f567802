#!/usr/bin/env bash
# Builds Linux kernels for qemu's Malta board, one for each page size asked
# for, from a source tarball (Debian's linux-source-6.1): tinyconfig, then
# FRAGMENT, then CONFIG_PAGE_SIZE_<SIZE>KB. The source is unpacked once into
# a scratch folder that the builds share, each with its own output folder,
# one after another; only each vmlinux stays, as DIR/KEY/vmlinux-<SIZE>k.
# Once they are there, whatever else DIR holds (the kernels of an older KEY)
# goes.
# Usage: build-kernels.sh TARBALL FRAGMENT CROSS_COMPILE DIR KEY SIZE_KIB...
#   CROSS_COMPILE: the prefix of the cross gcc and binutils (mips-linux-gnu-)
# The kernels' makes take their jobs from the caller's jobserver
# (cmake/sub-build.sh runs it so); without one they run a job at a time.
# (Makes started side by side would each take a job beyond the jobserver's.)
set -euo pipefail
[ $# -ge 6 ] || { echo "usage: $0 TARBALL FRAGMENT CROSS_COMPILE DIR KEY SIZE_KIB..." >&2; exit 2; }

tarball=$1 fragment=$2 cross_compile=$3 dir=$4 key=$5
shift 5
sizes=("$@")
out=$dir/$key

built=true
for size in "${sizes[@]}"; do
    [ -f "$out/vmlinux-${size}k" ] || built=false
done
$built && exit 0

mkdir -p "$dir"
scratch=$(mktemp -d "$dir/build.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/source"
xz -T0 -dc "$tarball" | tar -x -C "$scratch/source" --strip-components=1

build() {
    local size=$1 build_dir=$scratch/$1
    local kernel_make=(make -C "$scratch/source" ARCH=mips CROSS_COMPILE="$cross_compile" O="$build_dir")
    mkdir -p "$build_dir"
    echo "CONFIG_PAGE_SIZE_${size}KB=y" >"$build_dir/page-size.config"
    "${kernel_make[@]}" tinyconfig
    "$scratch/source/scripts/kconfig/merge_config.sh" -m -O "$build_dir" \
        "$build_dir/.config" "$fragment" "$build_dir/page-size.config"
    "${kernel_make[@]}" olddefconfig
    # Kconfig drops what a dependency rules out, with a warning at most.
    grep -hE '^(CONFIG_[A-Za-z0-9_]+=.*|# CONFIG_[A-Za-z0-9_]+ is not set)$' \
        "$fragment" "$build_dir/page-size.config" | while read -r line; do
        grep -qxF "$line" "$build_dir/.config" || { echo "build-kernels: $line does not hold in .config" >&2; exit 1; }
    done
    "${kernel_make[@]}" vmlinux
}

# Each build runs as a job of its own, so that it stops at its first error
# (a command tested with || would not).
for size in "${sizes[@]}"; do
    build "$size" >"$scratch/$size.log" 2>&1 &
    wait $! || {
        echo "build-kernels: the $size KiB kernel failed; its log's end:" >&2
        tail -30 "$scratch/$size.log" >&2
        exit 1
    }
done

mkdir -p "$out"
for size in "${sizes[@]}"; do
    cp "$scratch/$size/vmlinux" "$out/vmlinux-${size}k.part"
    mv "$out/vmlinux-${size}k.part" "$out/vmlinux-${size}k"
done
find "$dir" -mindepth 1 -maxdepth 1 ! -name "$key" ! -path "$scratch" -exec rm -rf {} +
