// One cached read of value id 1 through the entry table, or the host's own
// string copy and release of the same text, run once after warm-up so that
// callgrind (--toggle-collect=measured_read) counts one call in steady state:
// lazy binding, the module object's construction and the first query are
// all behind it.
//
// Usage: count_read table|floor
#include <stdio.h>
#include <string.h>

#include "bench_host.h"
#include "host/slab.h"
#include "module_table.h"

namespace {

UIMod_Ops ops;
void *const host = nullptr;
void *const loop_prevention_state = reinterpret_cast<void *>(uintptr_t{1});
constexpr char tag[] = "count_read";
constexpr int warm_up_reads = 3;

void read_through_table()
{
    char *text = nullptr;
    ops.getValue(host, loop_prevention_state, &text);
    ops.freeString(host, text);
}

void read_floor()
{
    char *text = slab_dstrdup("2", tag, __LINE__);
    slab_cbcontext_free(text, tag, __LINE__);
}

}  // namespace

// The one function callgrind counts; noinline so that it exists to be named.
extern "C" __attribute__((noinline)) void measured_read(void (*read)())
{
    read();
}

int main(int argc, char **argv)
{
    if (argc != 2 || (strcmp(argv[1], "table") != 0 && strcmp(argv[1], "floor") != 0)) {
        fprintf(stderr, "usage: %s table|floor\n", argv[0]);
        return 2;
    }
    void (*read)() = strcmp(argv[1], "table") == 0 ? read_through_table : read_floor;

    if (!load_module_table(&ops))
        return 1;
    if (!make_cache_known(ops, host)) {
        fprintf(stderr, "the cache of value id 1 did not become known\n");
        return 1;
    }
    for (int i = 0; i < warm_up_reads; ++i)
        read();

    unsigned long sent = bench_host_commands_sent();
    measured_read(read);
    if (bench_host_commands_sent() != sent) {
        fprintf(stderr, "the measured read sent a command\n");
        return 1;
    }
    return 0;
}
