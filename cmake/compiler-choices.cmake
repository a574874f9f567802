# What the module's compiler flags choose, as the compiler's own predefined
# macros tell: the build's flags (the integrator's) and the module's default
# ISA where they name none. The checks hold the built module to it:
#   MESH_CHOSEN_ISA       MIPS only: the ISA as readelf -A names it (MIPS32,
#                         MIPS32r2, ...)
#   MESH_STACK_PROTECTOR  ON where -fstack-protector, -strong or -all is in
#                         effect, which makes the module import the guard
#   MESH_C_LIBRARY        the C library a module that names one names:
#                         glibc's, as the toolchains the tests run with link
#   MESH_STACK_GUARD_LIBRARY  the library that a stack-protected module
#                         names for the guard beside the C library: glibc
#                         for MIPS keeps it in its loader
#   MESH_DEBUG_INFO       ON where the module is compiled with debug info:
#                         the firmware module always (it adds -g), any other
#                         where the flags' last -g option is not -g0
set(MESH_C_LIBRARY libc.so.6)
separate_arguments(flags UNIX_COMMAND "${build_flags}")
if(CMAKE_CXX_COMPILER_TARGET)
    list(PREPEND flags ${CMAKE_CXX_COMPILE_OPTIONS_TARGET}${CMAKE_CXX_COMPILER_TARGET})
endif()
get_target_property(arch_option mesh_plugin MESH_ARCH_OPTION)
if(arch_option)
    list(APPEND flags ${arch_option})
endif()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${flags} -dM -E -x c++ /dev/null
                OUTPUT_VARIABLE macros COMMAND_ERROR_IS_FATAL ANY)

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "mips")
    string(REGEX MATCH "#define __mips ([0-9]+)" found "${macros}")
    set(level ${CMAKE_MATCH_1})
    string(REGEX MATCH "#define __mips_isa_rev ([0-9]+)" found "${macros}")
    set(revision ${CMAKE_MATCH_1})
    if(level GREATER_EQUAL 32 AND revision GREATER 1)
        set(MESH_CHOSEN_ISA MIPS${level}r${revision})
    else()
        set(MESH_CHOSEN_ISA MIPS${level})
    endif()
    message(STATUS "The module's ISA: ${MESH_CHOSEN_ISA}")
    set(MESH_STACK_GUARD_LIBRARY ld.so.1)
endif()

if(macros MATCHES "#define __SSP(_STRONG|_ALL)?__ ")
    set(MESH_STACK_PROTECTOR ON)
else()
    set(MESH_STACK_PROTECTOR OFF)
endif()

set(MESH_DEBUG_INFO OFF)
foreach(flag IN LISTS flags)
    if(flag MATCHES "^-g(gdb)?[1-3]?$|^-gdwarf")
        set(MESH_DEBUG_INFO ON)
    elseif(flag STREQUAL "-g0")
        set(MESH_DEBUG_INFO OFF)
    endif()
endforeach()
if(MESH_FIRMWARE)
    set(MESH_DEBUG_INFO ON)
endif()
