# Splits a freshly linked module's debug info off into DEBUG_DIR, laid out as
# debuggers look it up by build id: DEBUG_DIR/.build-id/NN/REST.debug, where
# NN is the first byte of the id in hex and REST the others. When STRIPPED is
# given, a copy of the module with a debug link naming that file is written
# there and stripped by STRIP.
# Usage: cmake -DREADELF=... -DOBJCOPY=... -DMODULE=... -DDEBUG_DIR=...
#              [-DSTRIPPED=... -DSTRIP=...] -P split-debug-info.cmake
foreach(variable READELF OBJCOPY MODULE DEBUG_DIR)
    if(NOT ${variable})
        message(FATAL_ERROR "split-debug-info: ${variable} not given")
    endif()
endforeach()

execute_process(COMMAND ${READELF} -n ${MODULE} OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "split-debug-info: ${MODULE} has no GNU build id")
endif()
set(debug_file ${DEBUG_DIR}/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)

# Only the current link's file: an earlier one would install beside it.
file(REMOVE_RECURSE ${DEBUG_DIR})
file(MAKE_DIRECTORY ${DEBUG_DIR}/.build-id/${CMAKE_MATCH_1})
# --only-keep-debug would empty .MIPS.abiflags, which leaves the build-id
# note after it no valid place in the first segment; its 24 bytes stay.
execute_process(COMMAND ${OBJCOPY} --only-keep-debug
                        --set-section-flags=.MIPS.abiflags=alloc,load,contents,readonly
                        ${MODULE} ${debug_file}
                COMMAND_ERROR_IS_FATAL ANY)
if(STRIPPED)
    get_filename_component(stripped_dir ${STRIPPED} DIRECTORY)
    file(MAKE_DIRECTORY ${stripped_dir})
    execute_process(COMMAND ${OBJCOPY} --add-gnu-debuglink=${debug_file} ${MODULE} ${STRIPPED}
                    COMMAND_ERROR_IS_FATAL ANY)
    # ":" is the shell's no-op, which a build names as its strip to strip nothing.
    if(NOT STRIP STREQUAL ":")
        execute_process(COMMAND ${STRIP} --strip-all ${STRIPPED} COMMAND_ERROR_IS_FATAL ANY)
    endif()
endif()
