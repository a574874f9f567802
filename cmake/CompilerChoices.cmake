# What a build's compiler flags choose, as the compiler itself tells: the
# module's build defers to the flags an integrator gives, and the checks of
# the built module hold it to what they chose.
include_guard(GLOBAL)

# build_cxx_flags(<variable>)
# Sets <variable> to the flags, as a list, that the build gives every C++
# compile before a target's own: the compiler's own argument (as in
# CXX="g++ -m32"), CMAKE_CXX_FLAGS and the build type's; in a multi-config
# build, those that every configuration shares.
function(build_cxx_flags variable)
    set(flags "${CMAKE_CXX_COMPILER_ARG1} ${CMAKE_CXX_FLAGS}")
    get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
    if(CMAKE_BUILD_TYPE AND NOT multi_config)
        string(TOUPPER ${CMAKE_BUILD_TYPE} config)
        string(APPEND flags " ${CMAKE_CXX_FLAGS_${config}}")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(${variable} ${flags} PARENT_SCOPE)
endfunction()

# compiler_choices(<prefix> FLAGS <flag>...)
# Runs the C++ compiler with FLAGS (and the target option of a compiler
# that takes one, as clang's --target) on an empty source and reads its
# predefined macros, and the FLAGS themselves. Sets in the caller:
#   <prefix>_ISA              MIPS only, else empty: the ISA as readelf -A
#                             names it (MIPS32, MIPS32r2, ...)
#   <prefix>_STACK_PROTECTOR  ON where -fstack-protector, -strong or -all is
#                             in effect, which makes a compile import the
#                             stack protector's guard; else OFF
#   <prefix>_DEBUG_INFO       ON where the last -g option of FLAGS is not
#                             -g0, else OFF
function(compiler_choices prefix)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FLAGS")
    set(flags ${arg_FLAGS})
    # A target only for a compiler that takes one, as CMake compiles.
    if(CMAKE_CXX_COMPILER_TARGET AND CMAKE_CXX_COMPILE_OPTIONS_TARGET)
        list(PREPEND flags ${CMAKE_CXX_COMPILE_OPTIONS_TARGET}${CMAKE_CXX_COMPILER_TARGET})
    endif()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${flags} -dM -E -x c++ /dev/null
                    OUTPUT_VARIABLE macros COMMAND_ERROR_IS_FATAL ANY)

    set(isa "")
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "mips")
        string(REGEX MATCH "#define __mips ([0-9]+)" found "${macros}")
        set(level ${CMAKE_MATCH_1})
        string(REGEX MATCH "#define __mips_isa_rev ([0-9]+)" found "${macros}")
        set(revision ${CMAKE_MATCH_1})
        if(level GREATER_EQUAL 32 AND revision GREATER 1)
            set(isa MIPS${level}r${revision})
        else()
            set(isa MIPS${level})
        endif()
    endif()

    if(macros MATCHES "#define __SSP(_STRONG|_ALL)?__ ")
        set(stack_protector ON)
    else()
        set(stack_protector OFF)
    endif()

    set(debug_info OFF)
    foreach(flag IN LISTS flags)
        if(flag MATCHES "^-g(gdb)?[1-3]?$|^-gdwarf")
            set(debug_info ON)
        elseif(flag STREQUAL "-g0")
            set(debug_info OFF)
        endif()
    endforeach()

    set(${prefix}_ISA ${isa} PARENT_SCOPE)
    set(${prefix}_STACK_PROTECTOR ${stack_protector} PARENT_SCOPE)
    set(${prefix}_DEBUG_INFO ${debug_info} PARENT_SCOPE)
endfunction()
