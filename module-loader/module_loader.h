// Loads a module as the control manager does: the shared object is opened,
// its MeshPlugin_Register is looked up by that name and called on an entry
// table of the caller's.
#ifndef MODULE_LOADER_H
#define MODULE_LOADER_H

#include <string>

#include "uimod.h"

namespace module_loader {

// Opens the shared object at `path` with RTLD_NOW | RTLD_LOCAL (a path
// without a slash names a file in the working directory; the library path is
// not searched) and calls its MeshPlugin_Register on `ops`, which keeps
// whatever the caller put in the fields the module leaves alone.
//
// Returns the dlopen handle: the caller owns it and may dlclose it once
// nothing calls through `ops` any more. On failure returns nullptr, the
// object is closed again, `ops` must not be used, and `error` holds one line
// saying which step failed and why.
void *load(const std::string &path, UIMod_Ops &ops, std::string &error);

}  // namespace module_loader

#endif
