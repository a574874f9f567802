#include "module_table.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "bench_host.h"

bool load_module_table(UIMod_Ops *ops)
{
    void *module = dlopen(MESH_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return false;
    }
    auto *register_fn =
        reinterpret_cast<MeshPlugin_Register_fn *>(dlsym(module, "MeshPlugin_Register"));
    if (register_fn == nullptr) {
        fprintf(stderr, "dlsym: %s\n", dlerror());
        return false;
    }
    if (register_fn(ops) != 0) {
        fprintf(stderr, "MeshPlugin_Register failed\n");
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
