# What the module may import and name as needed, as the lists beside its
# source give them (src/pelnor-plugin/imports.txt and libraries.txt, whose
# first lines say what each column means), for the CMake files that need
# them: the checks' expected results, the device tests' userlands and
# deskhost's inspect. tests/elf/check_module_elf.sh reads the same lists.
include_guard(GLOBAL)

# Sets <variable> to the rows of the list FILE (imports.txt or
# libraries.txt), comments left out, each row a string of its fields
# separated by spaces; a change of the list configures the build again.
function(module_linkage_rows variable file)
    cmake_path(SET path NORMALIZE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src/pelnor-plugin/${file})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(STRINGS ${path} lines REGEX "^[^#]")
    set(rows "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "[ \t]+" " " line "${line}")
        string(STRIP "${line}" line)
        list(APPEND rows "${line}")
    endforeach()
    set(${variable} ${rows} PARENT_SCOPE)
endfunction()

# module_imports(<variable> KINDS <kind>...)
# Sets <variable> to the symbols of those kinds (host, c-library, guard,
# stack-protector), in the list's order.
function(module_imports variable)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "KINDS")
    module_linkage_rows(rows imports.txt)
    list(JOIN arg_KINDS "|" kinds)
    list(FILTER rows INCLUDE REGEX "^[^ ]+ (${kinds})$")
    list(TRANSFORM rows REPLACE " .*" "")
    set(${variable} ${rows} PARENT_SCOPE)
endfunction()

# userland_libraries(<variable> USERLAND <userland> ROLES <role>...)
# Sets <variable> to the names of the libraries of those roles
# (cxx-runtime, c-library, loader, other) that USERLAND (glibc, musl,
# uClibc-ng, or * for those of every userland) has, in the list's order.
function(userland_libraries variable)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "USERLAND" "ROLES")
    module_linkage_rows(rows libraries.txt)
    string(REPLACE "*" "[*]" userland "${arg_USERLAND}")
    list(JOIN arg_ROLES "|" roles)
    list(FILTER rows INCLUDE REGEX "^${userland} (${roles}) ")
    list(TRANSFORM rows REPLACE ".* " "")
    set(${variable} ${rows} PARENT_SCOPE)
endfunction()

# Sets <variable> to the userlands the list names, in its order.
function(module_userlands variable)
    module_linkage_rows(rows libraries.txt)
    set(userlands "")
    foreach(row IN LISTS rows)
        string(REGEX REPLACE " .*" "" userland "${row}")
        if(NOT userland STREQUAL "*")
            list(APPEND userlands ${userland})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES userlands)
    set(${variable} ${userlands} PARENT_SCOPE)
endfunction()

# module_libraries(<variable> [CXX_RUNTIME] [C_LIBRARY <userland>] [STACK_PROTECTOR])
# Sets <variable> to the libraries that check_module_elf.sh lets a module
# name with the same options (--cxx-runtime, --c-library, --stack-protector),
# in the order a link names them: the C++ run time, the C library, and with
# STACK_PROTECTOR the loader where it holds the guard.
function(module_libraries variable)
    cmake_parse_arguments(PARSE_ARGV 1 arg "CXX_RUNTIME;STACK_PROTECTOR" "C_LIBRARY" "")
    set(libraries "")
    if(arg_CXX_RUNTIME)
        userland_libraries(cxx_runtime USERLAND * ROLES cxx-runtime)
        list(APPEND libraries ${cxx_runtime})
    endif()
    if(arg_C_LIBRARY)
        userland_libraries(c_library USERLAND ${arg_C_LIBRARY} ROLES c-library)
        if(NOT c_library)
            message(FATAL_ERROR "libraries.txt names no C library of the userland ${arg_C_LIBRARY}")
        endif()
        list(APPEND libraries ${c_library})
        if(arg_STACK_PROTECTOR)
            userland_libraries(loader USERLAND ${arg_C_LIBRARY} ROLES loader)
            list(APPEND libraries ${loader})
        endif()
    endif()
    set(${variable} ${libraries} PARENT_SCOPE)
endfunction()

# configure_module_linkage(<input> <output>)
# Configures the file <input> (configure_file @ONLY) with the lists, as C++
# initializers:
#   @MODULE_IMPORTS@   the symbols the module may import but a stack
#                      protector's, as string literals: "name", ...
#   @CXX_RUNTIME@      the C++ run time's name
#   @USERLANDS@        each userland as {"NAME", "PREFIX", {"LIBRARY", ...}}:
#                      the names of its libraries, and a prefix that stands
#                      for every name that begins with it (else empty)
#   @USERLAND_NAMES@   the most names a userland has
function(configure_module_linkage input output)
    module_imports(imports KINDS host c-library guard)
    list(TRANSFORM imports REPLACE "(.+)" "\"\\1\"")
    list(JOIN imports ", " MODULE_IMPORTS)
    userland_libraries(CXX_RUNTIME USERLAND * ROLES cxx-runtime)
    module_userlands(userlands)
    set(USERLAND_NAMES 1)
    set(rows "")
    foreach(userland IN LISTS userlands)
        userland_libraries(names USERLAND ${userland} ROLES c-library loader other)
        set(prefix ${names})
        list(FILTER prefix INCLUDE REGEX "[*]$")
        list(FILTER names EXCLUDE REGEX "[*]$")
        list(TRANSFORM prefix REPLACE "[*]$" "")
        list(LENGTH prefix prefixes)
        if(prefixes GREATER 1)
            message(FATAL_ERROR "libraries.txt: ${userland} has more than one NAME*")
        endif()
        list(LENGTH names count)
        if(count GREATER USERLAND_NAMES)
            set(USERLAND_NAMES ${count})
        endif()
        list(TRANSFORM names REPLACE "(.+)" "\"\\1\"")
        list(JOIN names ", " names)
        list(APPEND rows "{\"${userland}\", \"${prefix}\", {${names}}}")
    endforeach()
    list(JOIN rows ", " USERLANDS)
    configure_file(${input} ${output} @ONLY)
endfunction()
