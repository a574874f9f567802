# Writes the cache entries that configure the module as this build does, as
# an initial cache (cmake -C) for the checks that build it again elsewhere:
# from another path, or with one option changed on the command line.
# Sets MESH_MODULE_CONFIGURATION to that file.
set(MESH_MODULE_CONFIGURATION ${PROJECT_BINARY_DIR}/module-configuration.cmake)
set(variables
    CMAKE_TOOLCHAIN_FILE CMAKE_BUILD_TYPE CMAKE_C_COMPILER CMAKE_CXX_COMPILER
    CMAKE_C_FLAGS CMAKE_CXX_FLAGS CMAKE_C_FLAGS_${config} CMAKE_CXX_FLAGS_${config}
    CMAKE_SHARED_LINKER_FLAGS CMAKE_SHARED_LINKER_FLAGS_${config} CMAKE_STRIP
    CMAKE_COMPILE_WARNING_AS_ERROR
    MESH_FIRMWARE MESH_TARGET_ARCH MESH_LINK_CXX_RUNTIME MESH_LINK_C_LIBRARY MESH_HOST_LIBRARIES MESH_PLUGIN_DIR
    MESH_SANITIZE)
# A cross build may name its target on the command line instead of in a
# toolchain file (as OpenWrt's does).
if(CMAKE_CROSSCOMPILING)
    list(APPEND variables CMAKE_SYSTEM_NAME CMAKE_SYSTEM_PROCESSOR CMAKE_SYSROOT)
endif()
set(entries "")
foreach(variable IN LISTS variables)
    if(DEFINED ${variable})
        get_property(type CACHE ${variable} PROPERTY TYPE)
        if(NOT type OR type STREQUAL "UNINITIALIZED")
            set(type STRING)
        endif()
        string(APPEND entries "set(${variable} [==[${${variable}}]==] CACHE ${type} \"\")\n")
    endif()
endforeach()
file(WRITE ${MESH_MODULE_CONFIGURATION} "${entries}")
