# The device's target built with clang 14: the system, sysroot and emulator
# of mips-linux-gnu.cmake; the C++ library, start files, assembler
# and linker of Debian's mips-linux-gnu toolchain.
include(${CMAKE_CURRENT_LIST_DIR}/mips-linux-gnu.cmake)

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
foreach(language C CXX)
    set(CMAKE_${language}_COMPILER_TARGET mips-linux-gnu)
    set(CMAKE_${language}_COMPILER_EXTERNAL_TOOLCHAIN /usr)
endforeach()
set(CMAKE_SYSROOT ${MIPS_SYSROOT})

# Debian's libc.so is a linker script naming its libraries by absolute path,
# which the linker would look for under the sysroot.
foreach(kind EXE SHARED MODULE)
    string(APPEND CMAKE_${kind}_LINKER_FLAGS_INIT " -Wl,--sysroot=/")
endforeach()

# GNU binutils, as in the g++ build: the checks read their output, which
# clang's own tools print differently.
foreach(tool AR RANLIB NM OBJCOPY OBJDUMP READELF STRIP)
    string(TOLOWER ${tool} name)
    find_program(CMAKE_${tool} mips-linux-gnu-${name} REQUIRED)
endforeach()
