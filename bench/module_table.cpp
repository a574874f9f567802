#include "module_table.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "bench_host.h"

// The control manager's steps, spelt out with C headers only (the module
// loader's interface takes std::string): a count on a device's userland runs
// where the C++ run time is no more than the module needs, the guard.
bool load_module_table(UIMod_Ops *ops)
{
    void *module = dlopen(MESH_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        fprintf(stderr, "cannot load module: %s\n", dlerror());
        return false;
    }
    auto *register_fn = reinterpret_cast<MeshPlugin_Register_fn *>(dlsym(module, "MeshPlugin_Register"));
    if (register_fn == nullptr) {
        fprintf(stderr, "%s has no MeshPlugin_Register\n", MESH_PLUGIN_PATH);
        return false;
    }
    if (int result = register_fn(ops); result != 0) {
        fprintf(stderr, "MeshPlugin_Register of %s returned %d\n", MESH_PLUGIN_PATH, result);
        return false;
    }
    return true;
}

bool make_cache_known(const UIMod_Ops &ops, void *host)
{
    char *text = nullptr;
    if (ops.getValue(host, reinterpret_cast<void *>(uintptr_t{1}), &text) != 0)
        return false;
    ops.freeString(host, text);
    if (bench_host_answer("1") != 0)
        return false;

    unsigned long sent = bench_host_commands_sent();
    if (ops.getValue(host, reinterpret_cast<void *>(uintptr_t{1}), &text) != 0)
        return false;
    bool enabled = strcmp(text, "2") == 0;
    ops.freeString(host, text);
    return enabled && bench_host_commands_sent() == sent;
}
