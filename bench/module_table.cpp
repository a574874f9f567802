#include "module_table.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "bench_host.h"
#include "module_loader.h"

bool load_module_table(UIMod_Ops *ops)
{
    std::string error;
    if (module_loader::load(MESH_PLUGIN_PATH, *ops, error) == nullptr) {
        fprintf(stderr, "%s\n", error.c_str());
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
