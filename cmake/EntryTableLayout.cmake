# The layout checks of the entry table in src/pelnor-plugin/uimod.h, which
# every compile of the header runs, as tests that compile the header alone:
# as it is, and with a fault planted in a copy, which the checks must reject.
include_guard(GLOBAL)

set(uimod_header ${CMAKE_CURRENT_LIST_DIR}/../src/pelnor-plugin/uimod.h)
cmake_path(NORMAL_PATH uimod_header)
# The languages the header is compiled as, each with its compiler's
# language option: C99 (which has no static assertion), C11 and C++11.
set(uimod_header_languages "c99\;c" "c11\;c" "cxx11\;c++")
# The faults planted, as members declared beside or in place of others:
# each its name, a regular expression of uimod.h's text, what replaces it,
# and what the compiler's errors must say.
set(uimod_header_faults
    "inserted_field\;uintptr_t unassigned\;uintptr_t unassigned, inserted\;hookE.misplaced"
    "removed_field\;\n    uintptr_t unassigned[^\n]*\;\;hookE.misplaced"
    "appended_field\;uint32_t trailer\;uint32_t trailer, appended[2]\;UIMod_Ops.size"
    "removed_trailer\;\n    uint32_t trailer[^\n]*\;\;UIMod_Ops.size")

# add_uimod_header_tests(PREFIX <prefix> [SUFFIX <suffix>] [STANDARDS <standard>...]
#                        [OPTIONS <option>...] [FAULTS])
# Adds a test <prefix><standard><suffix> for each standard (c99, c11, cxx11;
# all of them unless STANDARDS names some) that compiles uimod.h with the
# compiler OPTIONS (a C library's headers, say) and the project's warnings
# as errors; with FAULTS, also <prefix><standard><suffix>_rejects_<fault>
# for each fault, which passes where the compiler names the check it breaks.
function(add_uimod_header_tests)
    cmake_parse_arguments(PARSE_ARGV 0 arg "FAULTS" "PREFIX;SUFFIX" "STANDARDS;OPTIONS")
    get_target_property(warnings mesh_warnings INTERFACE_COMPILE_OPTIONS)
    list(FILTER warnings EXCLUDE REGEX "^\\$<")
    set(faults "")
    set(headers "")
    if(arg_FAULTS)
        set(faults "${uimod_header_faults}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${uimod_header})
        file(READ ${uimod_header} text)
        foreach(fault IN LISTS faults)
            list(GET fault 0 name)
            list(GET fault 1 pattern)
            list(GET fault 2 replacement)
            string(REGEX REPLACE "${pattern}" "${replacement}" planted "${text}")
            if(planted STREQUAL text)
                message(FATAL_ERROR "uimod.h no longer holds the text where the fault ${name} is planted")
            endif()
            set(header ${CMAKE_CURRENT_BINARY_DIR}/uimod-faults/${name}/uimod.h)
            file(WRITE ${header} "${planted}")
            list(APPEND headers ${header})
        endforeach()
    endif()
    foreach(language IN LISTS uimod_header_languages)
        list(GET language 0 standard)
        list(GET language 1 kind)
        if(arg_STANDARDS AND NOT standard IN_LIST arg_STANDARDS)
            continue()
        endif()
        if(kind STREQUAL "c")
            set(compiler ${CMAKE_C_COMPILER})
        else()
            set(compiler ${CMAKE_CXX_COMPILER})
        endif()
        string(REPLACE "cxx" "c++" standard_option ${standard})
        set(compile ${compiler} ${arg_OPTIONS} -std=${standard_option} ${warnings} -Werror -fsyntax-only -x ${kind})
        set(test ${arg_PREFIX}${standard}${arg_SUFFIX})
        add_test(NAME ${test} COMMAND ${compile} ${uimod_header})
        foreach(fault header IN ZIP_LISTS faults headers)
            list(GET fault 0 name)
            list(GET fault 3 error)
            add_test(NAME ${test}_rejects_${name} COMMAND ${compile} ${header})
            set_tests_properties(${test}_rejects_${name} PROPERTIES PASS_REGULAR_EXPRESSION "${error}")
        endforeach()
    endforeach()
endfunction()
