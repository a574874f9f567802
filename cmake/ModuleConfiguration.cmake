# The module configured as this build configures it, for the checks that
# build it again elsewhere: from another path, or with an option changed.
include_guard(GLOBAL)
include(ExternalProject)

# module_configuration(<variable>)
# Writes the cache entries that configure the module as this build does to
# PROJECT_BINARY_DIR/module-configuration.cmake, an initial cache (cmake -C),
# and sets <variable> to that file. The entries are forced, so that a tree
# configured before takes a change too, and the file is written only when
# they change. They are every CMAKE_* entry of the cache that is not CMake's
# own record (INTERNAL or STATIC): the toolchain file, the build type, the
# flags of every configuration, the binary tools found or named (objcopy,
# readelf, strip...), compiler launchers, a compiler's own arguments (the
# "-m32" of CXX="g++ -m32") and what a command line adds (a compiler target);
# then the toolchain's choices a toolchain file makes without the cache: the
# compilers, their targets, and where a cross build names them on the
# command line instead (as OpenWrt's does), the target's; and every MESH_*
# option in the cache. The project's other entries (the tests' tools and
# sources) are left out: a build of the module alone reads none.
function(module_configuration variable)
    set(file ${PROJECT_BINARY_DIR}/module-configuration.cmake)
    get_cmake_property(cache_names CACHE_VARIABLES)
    set(names "")
    foreach(name IN LISTS cache_names)
        get_property(type CACHE ${name} PROPERTY TYPE)
        if(name MATCHES "^CMAKE_" AND NOT type MATCHES "^(INTERNAL|STATIC)$")
            list(APPEND names ${name})
        endif()
    endforeach()
    foreach(language C CXX)
        list(APPEND names CMAKE_${language}_COMPILER CMAKE_${language}_COMPILER_TARGET)
    endforeach()
    if(CMAKE_CROSSCOMPILING)
        list(APPEND names CMAKE_SYSTEM_NAME CMAKE_SYSTEM_PROCESSOR CMAKE_SYSROOT)
    endif()
    list(REMOVE_DUPLICATES names)
    list(SORT names)

    set(entries "")
    foreach(name IN LISTS names)
        if(DEFINED ${name})
            get_property(type CACHE ${name} PROPERTY TYPE)
            if(NOT type OR type STREQUAL "UNINITIALIZED")
                set(type STRING)
            endif()
            string(APPEND entries "set(${name} [==[${${name}}]==] CACHE ${type} \"\" FORCE)\n")
        endif()
    endforeach()
    # An option that means nothing in this build (a dependent option whose
    # condition fails) is internal to the cache, and left out.
    list(FILTER cache_names INCLUDE REGEX "^MESH_")
    list(SORT cache_names)
    foreach(name IN LISTS cache_names)
        get_property(type CACHE ${name} PROPERTY TYPE)
        if(NOT type MATCHES "^(INTERNAL|STATIC)$")
            string(APPEND entries "set(${name} [==[$CACHE{${name}}]==] CACHE ${type} \"\" FORCE)\n")
        endif()
    endforeach()
    set(written "")
    if(EXISTS ${file})
        file(READ ${file} written)
    endif()
    if(NOT written STREQUAL entries)
        file(WRITE ${file} "${entries}")
    endif()
    set(${variable} ${file} PARENT_SCOPE)
endfunction()

# add_module_build(<target> [OWN_CONFIGURATION] [BINARY_DIR <dir>] [OPTIONS <cache-entry>...]
#                  [DEPENDS <target>...])
# The module alone, built by <target> in a tree of its own (BINARY_DIR, by
# default CMAKE_CURRENT_BINARY_DIR/<target>), configured as this build is
# (with OWN_CONFIGURATION, not: by OPTIONS and this build's launchers alone)
# and then with OPTIONS (-DNAME=VALUE), every time this build builds, after
# the targets DEPENDS.
# Sets the target's properties MODULE_BUILD_DIR (that tree), MODULE_FILE
# (the module it builds there), MODULE_OPTIONS and MODULE_OWN_CONFIGURATION,
# and adds it to the global MODULE_BUILDS. A single-configuration
# generator's tree is assumed: the module's path has no configuration in it.
define_property(TARGET PROPERTY MODULE_BUILD_DIR BRIEF_DOCS "The tree in which add_module_build builds the module")
define_property(TARGET PROPERTY MODULE_FILE BRIEF_DOCS "The module that add_module_build builds, as linked")
define_property(TARGET PROPERTY MODULE_OPTIONS BRIEF_DOCS "The cache entries that add_module_build builds the module with")
define_property(TARGET PROPERTY MODULE_OWN_CONFIGURATION
                BRIEF_DOCS "Whether add_module_build configures the module by its options alone")
define_property(GLOBAL PROPERTY MODULE_BUILDS BRIEF_DOCS "The targets of add_module_build")
function(add_module_build target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "OWN_CONFIGURATION" "BINARY_DIR" "OPTIONS;DEPENDS")
    if(NOT arg_BINARY_DIR)
        set(arg_BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/${target})
    endif()
    set(initial_cache "")
    if(NOT arg_OWN_CONFIGURATION)
        module_configuration(configuration)
        set(initial_cache -C ${configuration})
    else()
        # How this build runs its compilers and linkers (ccache, distcc) is
        # not a choice of configuration: it reaches this tree too.
        foreach(language C CXX)
            foreach(launcher COMPILER_LAUNCHER LINKER_LAUNCHER)
                set(name CMAKE_${language}_${launcher})
                if(DEFINED ${name})
                    string(REPLACE ";" "$<SEMICOLON>" value "${${name}}")
                    list(APPEND initial_cache -D${name}=${value})
                endif()
            endforeach()
        endforeach()
    endif()
    # Where a build of the module alone puts it.
    set(module ${arg_BINARY_DIR}/src/pelnor-plugin/libmesh_plugin.so.0)
    set(depends "")
    if(arg_DEPENDS)
        set(depends DEPENDS ${arg_DEPENDS})
    endif()
    # A Makefiles generator builds the tree as a sub-make, in its jobserver;
    # under Ninja, a job of the build builds the few sources one at a time.
    set(build_command "")
    if(NOT CMAKE_GENERATOR MATCHES "Makefiles")
        set(build_command BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel 1)
    endif()
    ExternalProject_Add(${target}
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${arg_BINARY_DIR}
        CMAKE_ARGS ${initial_cache} -DBUILD_TESTING=OFF ${arg_OPTIONS}
        BUILD_ALWAYS ON
        ${build_command}
        INSTALL_COMMAND ""
        BUILD_BYPRODUCTS ${module}
        ${depends})
    if(NOT arg_OWN_CONFIGURATION)
        # A changed configuration configures the tree again.
        ExternalProject_Add_Step(${target} configuration DEPENDS ${configuration} DEPENDERS configure
                                 COMMAND ${CMAKE_COMMAND} -E true)
    endif()
    set_target_properties(${target} PROPERTIES
        MODULE_BUILD_DIR ${arg_BINARY_DIR} MODULE_FILE ${module} MODULE_OPTIONS "${arg_OPTIONS}"
        MODULE_OWN_CONFIGURATION ${arg_OWN_CONFIGURATION})
    set_property(GLOBAL APPEND PROPERTY MODULE_BUILDS ${target})
endfunction()
