// What the host pays for each entry of the module, beside the floor: the
// host's own copy and release of the same one-character text, which every
// read pays whatever the module does. After the run a table gives each
// benchmark as a multiple of the floor.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <algorithm>
#include <map>
#include <string>

#include "bench_host.h"
#include "host/slab.h"
#include "module_table.h"

namespace {

UIMod_Ops ops;
void *const host = nullptr;
void *const loop_prevention_state = reinterpret_cast<void *>(uintptr_t{1});
void *const capture_trace_running = reinterpret_cast<void *>(uintptr_t{2});
constexpr char tag[] = "read_bench";

constexpr char floor_name[] = "floor_host_string_copy";

void floor_host_string_copy(benchmark::State &state)
{
    for (auto _ : state) {
        char *text = slab_dstrdup("2", tag, __LINE__);
        benchmark::DoNotOptimize(text);
        slab_cbcontext_free(text, tag, __LINE__);
    }
}

void read_and_release(benchmark::State &state,
                      int (*UIMod_Ops::*const read)(void *, void *, char **), void *id)
{
    unsigned long sent = bench_host_commands_sent();
    for (auto _ : state) {
        char *text = nullptr;
        benchmark::DoNotOptimize((ops.*read)(host, id, &text));
        ops.freeString(host, text);
    }
    if (bench_host_commands_sent() != sent)
        state.SkipWithError("a read sent a command");
}

void getValue_id1_cached(benchmark::State &state)
{
    read_and_release(state, &UIMod_Ops::getValue, loop_prevention_state);
}

void getValue_id2(benchmark::State &state)
{
    read_and_release(state, &UIMod_Ops::getValue, capture_trace_running);
}

void getName_id1(benchmark::State &state)
{
    read_and_release(state, &UIMod_Ops::getName, loop_prevention_state);
}

// The host's way through the catalogue: first id, then next ids until the
// module says there is none.
void id_walk(benchmark::State &state)
{
    for (auto _ : state) {
        uint32_t id = 0;
        int result = ops.getFirstId(host, 0, &id);
        while (result == 0)
            result = ops.getNextId(host, id, &id);
        benchmark::DoNotOptimize(id);
    }
}

// Builds the set command and hands it to a dispatch that answers nothing,
// so the cache stays as it is.
void setValue_id1(benchmark::State &state)
{
    char text[] = "2";
    for (auto _ : state)
        benchmark::DoNotOptimize(ops.setValue(host, loop_prevention_state, text));
}

// The console report, then each benchmark's CPU time as a multiple of the
// floor's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            double nanoseconds = run.GetAdjustedCPUTime();
            auto [entry, inserted] = times_.emplace(run.run_name.function_name, nanoseconds);
            if (!inserted)
                entry->second = std::min(entry->second, nanoseconds);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto floor = times_.find(floor_name);
        if (floor == times_.end() || floor->second <= 0)
            return;
        printf("\n%-28s %10s %10s\n", "benchmark", "ns", "x floor");
        for (const auto &[name, nanoseconds] : times_)
            printf("%-28s %10.2f %10.2f\n", name.c_str(), nanoseconds,
                   nanoseconds / floor->second);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(floor_host_string_copy);
BENCHMARK(getValue_id1_cached);
BENCHMARK(getValue_id2);
BENCHMARK(getName_id1);
BENCHMARK(id_walk);
BENCHMARK(setValue_id1);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!load_module_table(&ops) || !make_cache_known(ops, host)) {
        fprintf(stderr, "the module did not load, or its cache did not become known\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
