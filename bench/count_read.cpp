// Cached reads of value id 1 through the entry table, then the host's own
// string copy and release of the same text at the same alignment as the
// module's (the floor: a word-wise copy costs more or less by where the text
// starts), each run after warm-up so that a counter sees reads in steady
// state only: lazy binding, the module object's construction and the first
// query are all behind them.
//
// callgrind counts what measured_reads executes (--toggle-collect): `1 0`
// against `0 1` is one read against the floor. qemu can only count the whole
// run, so there the runs `N M` and `M N` are compared: start-up, warm-up and
// exit are the same in both, and what is left is (N - M) reads less
// (N - M) floors.
//
// Usage: count_read TABLE_READS FLOOR_READS
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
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

// Room for the text at any offset within a block of the widest alignment a
// string function may care about.
constexpr uintptr_t floor_alignment = 16;
constexpr size_t floor_text_capacity = 8;
alignas(floor_alignment) char floor_storage[floor_alignment + floor_text_capacity];
const char *floor_text;

// Neither reader gets a stack guard from the build's flags: with
// -fstack-protector-strong the reader that hands out its local's address
// would get one and the other not, and the difference would be counted as
// the module's.
[[gnu::no_stack_protector]] void read_through_table()
{
    char *text = nullptr;
    ops.getValue(host, loop_prevention_state, &text);
    ops.freeString(host, text);
}

[[gnu::no_stack_protector]] void read_floor()
{
    char *text = slab_dstrdup(floor_text, tag, __LINE__);
    slab_cbcontext_free(text, tag, __LINE__);
}

// The floor's text becomes a copy of the module's at the same offset from
// an alignment boundary. False if the text does not fit.
bool place_floor_text(const char *module_text)
{
    size_t size = strlen(module_text) + 1;
    if (size > floor_text_capacity)
        return false;
    char *text = floor_storage + reinterpret_cast<uintptr_t>(module_text) % floor_alignment;
    memcpy(text, module_text, size);
    floor_text = text;
    return true;
}

// False unless `text` is a whole decimal number that fits.
bool parse_count(const char *text, unsigned long *count)
{
    char *end = nullptr;
    errno = 0;
    *count = strtoul(text, &end, 10);
    return *text >= '0' && *text <= '9' && *end == '\0' && errno == 0;
}

}  // namespace

// What callgrind counts; noinline so that it exists to be named. Both kinds
// of read run in this one loop, each called as a host would call it, so the
// loop costs both the same.
extern "C" __attribute__((noinline)) void measured_reads(void (*read)(), unsigned long reads)
{
    for (unsigned long i = 0; i < reads; ++i)
        read();
}

int main(int argc, char **argv)
{
    unsigned long table_reads = 0;
    unsigned long floor_reads = 0;
    if (argc != 3 || !parse_count(argv[1], &table_reads) || !parse_count(argv[2], &floor_reads)) {
        fprintf(stderr, "usage: %s TABLE_READS FLOOR_READS\n", argv[0]);
        return 2;
    }

    if (!load_module_table(&ops))
        return 1;
    if (!make_cache_known(ops, host)) {
        fprintf(stderr, "the cache of value id 1 did not become known\n");
        return 1;
    }
    read_through_table();
    if (!place_floor_text(bench_host_last_copied_text())) {
        fprintf(stderr, "the module's text does not fit the floor's storage\n");
        return 1;
    }
    for (int i = 0; i < warm_up_reads; ++i) {
        read_through_table();
        read_floor();
    }

    unsigned long sent = bench_host_commands_sent();
    measured_reads(read_through_table, table_reads);
    measured_reads(read_floor, floor_reads);
    if (bench_host_commands_sent() != sent) {
        fprintf(stderr, "a measured read sent a command\n");
        return 1;
    }
    return 0;
}
