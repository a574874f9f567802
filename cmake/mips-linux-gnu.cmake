# Cross build for the device: 32-bit big-endian MIPS Linux, Debian's
# mips-linux-gnu toolchain; target programs run under qemu-mips.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips)

set(CMAKE_C_COMPILER mips-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER mips-linux-gnu-g++)

set(MIPS_SYSROOT /usr/mips-linux-gnu CACHE PATH "Target libraries for the emulator")
set(CMAKE_FIND_ROOT_PATH ${MIPS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-mips -L ${MIPS_SYSROOT})

# The module's core where the compiler flags name none: MIPS32 release 1,
# which every MIPS32 core runs, not the compiler's own release 2.
set(MESH_TARGET_ARCH mips32 CACHE STRING "The module's core where the compiler flags name none")
