SUMMARY = "Mesh settings module of the control manager pelnor"
DESCRIPTION = "The module that publishes the mesh daemon's loop-prevention \
setting, and whether the topology-trace capture runs, to the control manager \
pelnor, which loads it from its plug-in directory, ${libdir}."
HOMEPAGE = "https://git.example.com/pelnor/mesh-plugin"
SECTION = "net"
# The project's version, built from a commit of its git repository.
PV = "1.0.0+git"
LICENSE = "CLOSED"

# The project's git repository and the commit to build, which the integrator
# sets in local.conf or a .bbappend, e.g.
#   MESH_PLUGIN_GIT_URL = "git://git.example.com/pelnor/mesh-plugin.git;protocol=https"
#   SRCREV:pn-mesh-plugin = "<commit>"
# By default, the checkout that holds this layer at the head of its main
# branch. It unpacks where each release looks for S by default.
MESH_PLUGIN_GIT_URL ??= "git://${@os.path.abspath(os.path.join(d.getVar('FILE_DIRNAME'), '../../../../..'))};protocol=file"
MESH_PLUGIN_GIT_BRANCH ??= "main"
SRC_URI = "${MESH_PLUGIN_GIT_URL};branch=${MESH_PLUGIN_GIT_BRANCH};destsuffix=${BP}"
SRCREV ??= "${AUTOREV}"

# The C++ run time (libstdc++) comes as a run-time dependency by itself,
# from the module's needed libraries; the module is in ${PN} by default.
inherit cmake
