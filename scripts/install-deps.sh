#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is
# missing. As root it runs apt-get; otherwise it prints the one line to run.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang-14 libclang-rt-14-dev googletest libbenchmark-dev valgrind
    g++-mips-linux-gnu qemu-user abigail-tools binutils
    nlohmann-json3-dev libedit-dev libelf-dev
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages; run as root:" >&2
    echo "apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
fi
echo "installing: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
