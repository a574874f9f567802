#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is
# missing, and the deb-src entry from which the device tests fetch musl's
# source. As root it runs apt-get; otherwise it prints the lines to run.
# Usage: install-deps.sh
set -euo pipefail
[ $# -eq 0 ] || { echo "usage: $0" >&2; exit 2; }

packages=(
    cmake ninja-build g++ clang-14 libclang-rt-14-dev googletest libbenchmark-dev valgrind
    g++-mips-linux-gnu qemu-user abigail-tools binutils gdb-multiarch dpkg-dev make clang-format-14
    nlohmann-json3-dev libedit-dev python3-cram xz-utils rsync python3-kconfiglib uclibc-source
    python3-pyelftools
)
# The booted device (device-tests/boot/): the kernel's source and what
# building it needs, the system emulator, the image tools. Without what they
# recommend, which for the emulator is a graphical front end.
packages_without_recommends=(
    linux-source-6.1 flex bison bc qemu-system-mips squashfs-tools cpio
)

missing_packages() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed ||
            echo "$package"
    done
}
mapfile -t missing < <(missing_packages "${packages[@]}")
mapfile -t missing_lean < <(missing_packages "${packages_without_recommends[@]}")

# The source entry is made from the binary one, Types changed to deb-src.
debian_sources=/etc/apt/sources.list.d/debian.sources
source_entry=/etc/apt/sources.list.d/debian-src.sources
add_source_entry="sed 's/^Types: deb\$/Types: deb-src/' $debian_sources >$source_entry"
sources_missing=false
apt-cache showsrc musl 2>/dev/null | grep -x 'Package: musl' >/dev/null || sources_missing=true

[ ${#missing[@]} -eq 0 ] && [ ${#missing_lean[@]} -eq 0 ] && ! $sources_missing && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages or sources; run as root:" >&2
    if $sources_missing && [ ! -e "$source_entry" ]; then
        echo "$add_source_entry" >&2
    fi
    echo "apt-get update${missing[*]:+ && apt-get install -y ${missing[*]}}${missing_lean[*]:+ && apt-get install -y --no-install-recommends ${missing_lean[*]}}" >&2
    exit 1
fi
if $sources_missing && [ ! -e "$source_entry" ]; then
    echo "adding $source_entry"
    eval "$add_source_entry"
fi
apt-get update -qq
if [ ${#missing[@]} -ne 0 ]; then
    echo "installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
if [ ${#missing_lean[@]} -ne 0 ]; then
    echo "installing without what they recommend: ${missing_lean[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing_lean[@]}"
fi
