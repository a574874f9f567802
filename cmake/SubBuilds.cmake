# Sub-builds: another project's make (a C library, the kernels) run by a
# custom command, kept to the build's job limit (docs/device.md#sub-builds-and-the-job-limit).
# A Makefiles generator's make passes its jobserver to the sub-build; under
# Ninja, which has none, the sub-builds run one at a time in the pool
# sub_build, sharing MESH_SUB_BUILD_JOBS jobs.
include_guard(GLOBAL)

set_property(GLOBAL APPEND PROPERTY JOB_POOLS sub_build=1)
find_program(GNU_MAKE_PROGRAM NAMES gmake make DOC "GNU make, which serves the sub-builds' jobs under Ninja")

# add_sub_build(OUTPUT <file>... COMMAND <command> <argument>... [DEPENDS <file>...] [COMMENT <text>])
# The custom command that runs COMMAND, a script whose makes take no -j of
# their own, as a sub-build.
function(add_sub_build)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "COMMENT" "OUTPUT;COMMAND;DEPENDS")
    set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/sub-build.sh)
    if(CMAKE_GENERATOR MATCHES "Makefiles")
        # The reference to MAKE makes the recipe a sub-make's: make passes
        # its jobserver. Without one the build runs a job at a time.
        set(jobserver "$(MAKE)" 1)
    else()
        if(NOT GNU_MAKE_PROGRAM)
            message(FATAL_ERROR "GNU make not found: the sub-builds need it")
        endif()
        set(jobserver ${GNU_MAKE_PROGRAM} ${MESH_SUB_BUILD_JOBS})
    endif()
    add_custom_command(OUTPUT ${arg_OUTPUT}
        COMMAND ${script} ${jobserver} ${arg_COMMAND}
        DEPENDS ${script} ${arg_DEPENDS}
        JOB_POOL sub_build
        COMMENT "${arg_COMMENT}")
endfunction()
