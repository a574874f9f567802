// What the host pays for each entry of the module, beside the floor: the
// host's own copy and release of the same one-character text, which every
// read pays whatever the module does; and beside the cached read, a read that
// asks the simulated mesh daemon every time. After the run a table gives each
// benchmark as a multiple of the floor.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "bench_host.h"
#include "daemon_query.h"
#include "host/slab.h"
#include "module_table.h"

namespace {

UIMod_Ops ops;
void *const host = nullptr;
void *const loop_prevention_state = reinterpret_cast<void *>(uintptr_t{1});
void *const capture_trace_running = reinterpret_cast<void *>(uintptr_t{2});
constexpr char tag[] = "read_bench";

constexpr char floor_name[] = "floor_host_string_copy";
constexpr char cached_read_name[] = "getValue_id1_cached";
constexpr char query_read_name[] = "query_per_read";

void floor_host_string_copy(benchmark::State &state)
{
    for (auto _ : state) {
        char *text = slab_dstrdup("2", tag, __LINE__);
        benchmark::DoNotOptimize(text);
        slab_cbcontext_free(text, tag, __LINE__);
    }
}

void read_and_release(benchmark::State &state, int (*UIMod_Ops::*const read)(void *, void *, char **),
                      void *id)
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

// The read a host gets without the cache: a round trip to the daemon, which
// answers from a thread of its own, the way it answers from its own process.
void query_per_read(benchmark::State &state)
{
    mesh_daemon::Daemon daemon;
    for (auto _ : state) {
        char *text = read_by_query(daemon);
        if (text == nullptr) {
            state.SkipWithError("the daemon did not answer");
            break;
        }
        slab_cbcontext_free(text, tag, __LINE__);
    }
}

// The console report, then each benchmark's time as a multiple of the
// floor's. Wall-clock time: a round trip waits for the daemon, which costs
// the reader no CPU but still keeps it waiting.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    // A benchmark that stopped with an error makes the run fail.
    bool failed() const { return failed_; }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto &run : runs) {
            if (run.error_occurred)
                failed_ = true;
            else if (run.run_type == Run::RT_Iteration)
                times_.emplace_back(run.run_name.function_name, run.GetAdjustedRealTime());
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        double floor = time_of(floor_name);
        if (floor <= 0)
            return;
        printf("\n%-28s %12s %10s\n", "benchmark", "ns", "x floor");
        for (const auto &[name, nanoseconds] : times_)
            printf("%-28s %12.2f %10.2f\n", name.c_str(), nanoseconds, nanoseconds / floor);
        double cached = time_of(cached_read_name);
        double queried = time_of(query_read_name);
        if (cached > 0 && queried > 0)
            printf("\n%s / %s: %.0f x\n", query_read_name, cached_read_name, queried / cached);
    }

private:
    // 0 when the benchmark did not run.
    double time_of(const char *name) const
    {
        for (const auto &[run_name, nanoseconds] : times_)
            if (run_name == name)
                return nanoseconds;
        return 0;
    }

    std::vector<std::pair<std::string, double>> times_;
    bool failed_ = false;
};

}  // namespace

BENCHMARK(floor_host_string_copy);
BENCHMARK(getValue_id1_cached);
BENCHMARK(getValue_id2);
BENCHMARK(getName_id1);
BENCHMARK(id_walk);
BENCHMARK(setValue_id1);
BENCHMARK(query_per_read);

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
    return reporter.failed() ? 1 : 0;
}
