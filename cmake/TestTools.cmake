# The tools and sources the tests need beyond the toolchain. A missing one
# never stops the configure: the tests that need it are left out, with one
# status line that names what is missing, its Debian package and the tests,
# and the configure records each such line in
# PROJECT_BINARY_DIR/tests-left-out.txt (empty when nothing is left out),
# which the test command (scripts/test-all.sh) reads: there a test left out
# fails the step.
include_guard(GLOBAL)

define_property(GLOBAL PROPERTY TESTS_LEFT_OUT
                BRIEF_DOCS "The lines of leave_out_tests, which write_tests_left_out records")

# leave_out_tests(MISSING <what> {PACKAGE|SOURCE_PACKAGE} <package> TESTS <test>...)
# Says that the tests TESTS (names, or words that name a group) are left
# out for want of MISSING, from the Debian package (or source package)
# PACKAGE.
function(leave_out_tests)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "MISSING;PACKAGE;SOURCE_PACKAGE" "TESTS")
    if(arg_SOURCE_PACKAGE)
        set(package "source package ${arg_SOURCE_PACKAGE}")
    else()
        set(package "package ${arg_PACKAGE}")
    endif()
    list(JOIN arg_TESTS " " tests)
    set(line "${arg_MISSING} not found (Debian ${package}): left out ${tests}")
    message(STATUS "${line}")
    set_property(GLOBAL APPEND PROPERTY TESTS_LEFT_OUT "${line}")
endfunction()

# find_test_program(<variable> <name> PACKAGE <package> TESTS <test>...)
# Finds the program NAME on the build machine, whatever the find root path,
# as the cache entry <variable>, which may also be given (-D<variable>=PATH).
# Where it is missing, or <variable> names no file, sets <variable> to
# <variable>-NOTFOUND in the caller and leaves TESTS out.
function(find_test_program variable name)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "PACKAGE" "TESTS")
    find_program(${variable} ${name} NO_CMAKE_FIND_ROOT_PATH)
    if(NOT EXISTS "${${variable}}")
        leave_out_tests(MISSING ${name} PACKAGE ${arg_PACKAGE} TESTS ${arg_TESTS})
        set(${variable} ${variable}-NOTFOUND PARENT_SCOPE)
    endif()
endfunction()

# Writes the record of the tests left out; the end of the configure calls it.
function(write_tests_left_out)
    get_property(lines GLOBAL PROPERTY TESTS_LEFT_OUT)
    set(text "")
    foreach(line IN LISTS lines)
        string(APPEND text "${line}\n")
    endforeach()
    file(WRITE ${PROJECT_BINARY_DIR}/tests-left-out.txt "${text}")
endfunction()
