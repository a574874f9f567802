################################################################################
#
# mesh-plugin
#
################################################################################

MESH_PLUGIN_VERSION = 1.0.0

# The source: the checkout that holds this external tree
# (BR2_EXTERNAL=CHECKOUT/packaging/buildroot), copied without its build
# trees (version control stays behind anyway). A release's form of this
# file (scripts/release.sh) downloads the release's archive instead,
# checked by mesh-plugin.hash.
MESH_PLUGIN_SITE = $(BR2_EXTERNAL_MESH_PLUGIN_PATH)/../..
MESH_PLUGIN_SITE_METHOD = local
MESH_PLUGIN_OVERRIDE_SRCDIR_RSYNC_EXCLUSIONS = --exclude /build

MESH_PLUGIN_LICENSE = PROPRIETARY
MESH_PLUGIN_LICENSE_FILES = LICENSE
MESH_PLUGIN_REDISTRIBUTE = NO
# The module runs in the host's process: nothing links against it, but the
# staging copy keeps its symbols for debugging.
MESH_PLUGIN_INSTALL_STAGING = YES
# CMake builds beside the source, in buildroot-build, not into it.
MESH_PLUGIN_SUPPORTS_IN_SOURCE_BUILD = NO

$(eval $(cmake-package))
