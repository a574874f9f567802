SUMMARY = "Mesh settings module of the control manager pelnor"
DESCRIPTION = "The module that publishes the mesh daemon's loop-prevention \
setting, and whether the topology-trace capture runs, to the control manager \
pelnor, which loads it from its plug-in directory, ${libdir}."
HOMEPAGE = "https://git.example.com/pelnor/mesh-plugin"
SECTION = "net"
# Proprietary, under the terms of the project's own licence file. The file
# is named under the whole reference and under the name after LicenseRef-:
# scarthgap and wrynose look the flag up by the one, later series by the
# other.
LICENSE = "LicenseRef-mesh-plugin-proprietary"
NO_GENERIC_LICENSE[LicenseRef-mesh-plugin-proprietary] = "LICENSE"
NO_GENERIC_LICENSE[mesh-plugin-proprietary] = "LICENSE"
LIC_FILES_CHKSUM = "file://LICENSE;md5=639ad3a0a67484c7c02892cba819cf03"

# The source: a commit of the project's git repository, a snapshot of the
# project's version, which the integrator sets in local.conf or a
# .bbappend, e.g.
#   MESH_PLUGIN_GIT_URL = "git://git.example.com/pelnor/mesh-plugin.git;protocol=https"
#   SRCREV:pn-mesh-plugin = "<commit>"
# By default, the checkout that holds this layer at the head of its main
# branch. It unpacks where each release looks for S by default. A release's
# recipe (scripts/release.sh) fetches the release's archive instead,
# checked by its hash.
PV = "1.0.0+git"
MESH_PLUGIN_GIT_URL ??= "git://${@os.path.abspath(os.path.join(d.getVar('FILE_DIRNAME'), '../../../../..'))};protocol=file"
MESH_PLUGIN_GIT_BRANCH ??= "main"
SRC_URI = "${MESH_PLUGIN_GIT_URL};branch=${MESH_PLUGIN_GIT_BRANCH};destsuffix=${BP}"
SRCREV ??= "${AUTOREV}"

# The C++ run time (libstdc++) comes as a run-time dependency by itself,
# from the module's needed libraries; the module is in ${PN} by default.
inherit cmake
