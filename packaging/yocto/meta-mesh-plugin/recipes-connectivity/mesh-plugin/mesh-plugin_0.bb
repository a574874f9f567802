SUMMARY = "Mesh settings module of the control manager pelnor"
DESCRIPTION = "The module that publishes the mesh daemon's loop-prevention \
setting, and whether the topology-trace capture runs, to the control manager \
pelnor, which loads it from its plug-in directory, ${libdir}."
LICENSE = "CLOSED"

# Built from the checkout that holds this layer.
inherit externalsrc cmake
EXTERNALSRC = "${@os.path.abspath(os.path.join('${THISDIR}', '../../../../..'))}"

# The C++ run time (libstdc++) comes as a run-time dependency by itself,
# from the module's needed libraries.
FILES:${PN} = "${libdir}/libmesh_plugin.so.0"
