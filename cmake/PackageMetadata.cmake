# The module's package-metadata note: a JSON object of its name, version and
# commit, which the linker writes into an ELF note (--package-metadata) that
# stripping keeps and that core-dump tools and deskhost inspect read.
include_guard(GLOBAL)
include(CheckLinkerFlag)

# The commit of a source archive, substituted when the archive is made.
set(PACKAGE_METADATA_COMMIT_FILE ${PROJECT_SOURCE_DIR}/cmake/source-commit.txt)

# source_commit(<variable>)
# Sets <variable> to the commit the source is: the one a source archive
# names, or the checkout's HEAD where the source tree is the top of a git
# work tree (not a copy inside another's); else empty. A checkout's
# configure runs again when its HEAD moves.
function(source_commit variable)
    file(STRINGS ${PACKAGE_METADATA_COMMIT_FILE} archived LIMIT_COUNT 1)
    if(archived MATCHES "^[0-9a-f]+$")
        set(${variable} ${archived} PARENT_SCOPE)
        return()
    endif()
    set(commit "")
    # git runs on the build machine, whatever a cross build's find root path.
    find_program(GIT_PROGRAM git NO_CMAKE_FIND_ROOT_PATH)
    if(GIT_PROGRAM)
        execute_process(COMMAND ${GIT_PROGRAM} rev-parse --show-toplevel HEAD --git-path HEAD --git-path logs/HEAD
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE answer ERROR_QUIET RESULT_VARIABLE failed
                        OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    if(GIT_PROGRAM AND NOT failed)
        # The top of the work tree, the commit, then the files that move with HEAD.
        string(REPLACE "\n" ";" answer "${answer}")
        list(POP_FRONT answer top head)
        file(REAL_PATH ${top} top)
        file(REAL_PATH ${PROJECT_SOURCE_DIR} source)
        if(top STREQUAL source)
            set(commit ${head})
            foreach(git_file IN LISTS answer)
                file(REAL_PATH ${git_file} git_file BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
                if(EXISTS ${git_file})
                    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_file})
                endif()
            endforeach()
        endif()
    endif()
    set(${variable} ${commit} PARENT_SCOPE)
endfunction()

# package_metadata(<variable> NAME <name> VERSION <version> COMMIT <commit>)
# Sets <variable> to the note's JSON; an empty commit is left out.
function(package_metadata variable)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;VERSION;COMMIT" "")
    set(json "")
    foreach(key name version commit)
        string(TOUPPER ${key} argument)
        if(NOT "${arg_${argument}}" STREQUAL "")
            string(APPEND json ",\"${key}\":\"${arg_${argument}}\"")
        endif()
    endforeach()
    string(REGEX REPLACE "^," "{" json "${json}}")
    set(${variable} ${json} PARENT_SCOPE)
endfunction()

# linker_writes_package_metadata(<variable>)
# Sets <variable> to whether the linker takes --package-metadata (GNU ld
# from 2.39 on, lld, mold, gold).
function(linker_writes_package_metadata variable)
    check_linker_flag(CXX "LINKER:--package-metadata={}" HAVE_LINKER_PACKAGE_METADATA)
    set(${variable} ${HAVE_LINKER_PACKAGE_METADATA} PARENT_SCOPE)
endfunction()
