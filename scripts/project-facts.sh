# shellcheck shell=bash disable=SC2034 # the variables are for the scripts that source this
# The project's facts as the top CMakeLists.txt states them (sourced): each
# function reads that file's text on standard input, from a checkout or a
# commit.

# The package name of every recipe, the source archive and the module's note.
package_name=mesh-plugin

project_version_of() {
    sed -n 's/^project(mesh_plugin VERSION \([0-9.]*\).*/\1/p'
}
project_homepage_of() {
    sed -n 's/^project(mesh_plugin .*HOMEPAGE_URL "\([^"]*\)".*/\1/p'
}
project_cmake_minimum_of() {
    sed -n 's/^cmake_minimum_required(VERSION \([0-9.]*\).*/\1/p'
}
