#!/usr/bin/env bash
# Builds uClibc-ng, the C library of many vendor firmwares and Buildroot's
# default, from Debian's source archive with the project's cross compiler,
# and installs it into ROOT as a device's userland and a toolchain's sysroot
# hold it: the loader (LOADER), the C library lib/libc.so.0 (which holds the
# thread, dlopen and maths functions too), the headers beside the kernel's,
# the start files. It also writes ROOT/usr/lib/uclibc-gcc.specs, which
# makes the cross gcc compile and link against it (gcc -specs
# ROOT/usr/lib/uclibc-gcc.specs); programs so linked name the loader by its
# path on the device and run as qemu-mips -L ROOT PROGRAM.
# Usage: build-uclibc.sh ARCHIVE ROOT LOADER CC KERNEL_HEADERS hard|soft [CFLAGS]
#   ARCHIVE is the source as Debian's uclibc-source installs it; LOADER the
#   loader's path on the device, which the build must have made and the
#   specs name; CC the cross gcc, whose name without "gcc" names the other
#   cross tools; KERNEL_HEADERS the folder that holds the target's linux/
#   and asm/; CFLAGS are the library's own (e.g. -march=mips32).
# Its makes take their jobs from the caller's jobserver (cmake/sub-build.sh
# runs it so); without one they run a job at a time.
set -euo pipefail
usage="usage: $0 ARCHIVE ROOT LOADER CC KERNEL_HEADERS hard|soft [CFLAGS]"
[ $# -eq 6 ] || [ $# -eq 7 ] || { echo "$usage" >&2; exit 2; }

archive=$1 root=$2 loader=$3 cc=$4 kernel_headers=$5 float=$6 cflags=${7:-}
case $float in
hard) fpu=y ;;
soft) fpu=n ;;
*) echo "$usage" >&2; exit 2 ;;
esac
build=$root.build
log=$build.log
kernel_folders='asm asm-generic linux mtd'

rm -rf "$build" "$root"
mkdir -p "$build/kernel-headers"
for folder in $kernel_folders; do
    ln -s "$kernel_headers/$folder" "$build/kernel-headers/$folder"
done
# What the build does not choose here takes its default. The GNU hash
# style stays off: for MIPS binutils writes DT_MIPS_XHASH instead, which
# this loader cannot read. No loader cache: under qemu-mips the loader would
# read the build machine's.
config="TARGET_mips=y
CONFIG_MIPS_O32_ABI=y
CONFIG_MIPS_NAN_LEGACY=y
ARCH_WANTS_BIG_ENDIAN=y
ARCH_USE_MMU=y
UCLIBC_HAS_FLOATS=y
UCLIBC_HAS_FPU=$fpu
DO_C99_MATH=y
HAVE_SHARED=y
DOPIC=y
UCLIBC_HAS_THREADS_NATIVE=y
UCLIBC_HAS_TLS=y
UCLIBC_HAS_SSP=y
# LDSO_GNU_HASH_SUPPORT is not set
# LDSO_CACHE_SUPPORT is not set
RUNTIME_PREFIX=\"/\"
DEVEL_PREFIX=\"/usr/\"
CROSS_COMPILER_PREFIX=\"${cc%gcc}\"
KERNEL_HEADERS=\"$build/kernel-headers\"
UCLIBC_EXTRA_CFLAGS=\"$cflags\""
# (Commands tested with || do not stop at the first error: each needs &&.)
# The install is not safe to run in parallel.
{
    tar -C "$build" --strip-components=1 -xf "$archive" &&
        echo "$config" >"$build/.config" &&
        make -C "$build" olddefconfig &&
        make -C "$build" &&
        MAKEFLAGS='' make -C "$build" install DESTDIR="$root"
} >"$log" 2>&1 || {
    tail -40 "$log" >&2
    exit 1
}

[ -e "$root$loader" ] || { echo "build-uclibc: the build made no $loader" >&2; exit 1; }

# The kernel's headers beside the C library's, as a toolchain's sysroot
# holds them. The linker script libc.so names its libraries by their paths
# on the device, which the cross linker, having no sysroot, reads as the
# build machine's: they become paths in ROOT.
for folder in $kernel_folders; do
    ln -s "$kernel_headers/$folder" "$root/usr/include/$folder"
done
sed -i "s| /lib/| $root/lib/|g; s| /usr/lib/| $root/usr/lib/|g" "$root/usr/lib/libc.so"

# gcc's crtbegin and crtend are built for the compiler's own core and float
# ABI (release 2, hard float), and a C program needs neither.
cat >"$root/usr/lib/uclibc-gcc.specs" <<EOF
%rename cpp_options old_cpp_options

*cpp_options:
-nostdinc -isystem $root/usr/include -isystem include%s %(old_cpp_options)

*cc1:
%(cc1_cpu) -nostdinc -isystem $root/usr/include -isystem include%s

*link_libgcc:
-L$root/usr/lib -L$root/lib -L .%s

*libgcc:
libgcc.a%s %:if-exists(libgcc_eh.a%s)

*startfile:
%{!shared: $root/usr/lib/Scrt1.o} $root/usr/lib/crti.o

*endfile:
$root/usr/lib/crtn.o

*link:
-dynamic-linker $loader -nostdlib %{shared:-shared} %{static:-static} %{rdynamic:-export-dynamic}
EOF
