/*
 * Opens the shared object, resolves its registration symbol and runs it on the caller's table;
 * both failures after the open share one exit that closes the handle.
 */
#include "module_loader.h"

#include <dlfcn.h>

namespace module_loader {

void *load(const std::string &path, UIMod_Ops &ops, std::string &error)
{
    // dlopen would search the library path for a bare "mod.so", so that becomes "./mod.so";
    // "dir/mod.so" stays as it is.
    std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = std::string("cannot load module: ") + dlerror();
        return nullptr;
    }
    auto *register_fn = reinterpret_cast<MeshPlugin_Register_fn *>(dlsym(handle, "MeshPlugin_Register"));
    if (register_fn == nullptr) {
        error = path + " has no MeshPlugin_Register";
    } else if (int result = register_fn(&ops); result != 0) {
        error = "MeshPlugin_Register of " + path + " returned " + std::to_string(result);
    } else {
        return handle;
    }
    dlclose(handle);
    return nullptr;
}

}  // namespace module_loader
