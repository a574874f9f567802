// Threads that make their first calls at the same moment, each through a
// different entry, on a never-used module object.
#include <latch>
#include <thread>

#include "module_host.h"

namespace {

using Call = void (*)(const UIMod_Ops &, void *host);

const Call first_calls[] = {
    [](const UIMod_Ops &ops, void *host) { EXPECT_EQ(ops.init(host), 0); },
    [](const UIMod_Ops &ops, void *host) {
        char *text = nullptr;
        EXPECT_EQ(ops.getValue(host, id_pointer(1), &text), 0);
        EXPECT_STREQ(text, "0");
        ops.freeString(host, text);
    },
    [](const UIMod_Ops &ops, void *host) {
        char *text = nullptr;
        EXPECT_EQ(ops.getName(host, id_pointer(2), &text), 0);
        EXPECT_STREQ(text, "capture_topology_trace_is_running");
        ops.freeString(host, text);
    },
    [](const UIMod_Ops &ops, void *host) {
        char *text = nullptr;
        EXPECT_EQ(ops.getValue(host, id_pointer(2), &text), 0);
        ops.freeString(host, text);
    },
    [](const UIMod_Ops &ops, void *host) {
        EXPECT_EQ(ops.setValue(host, id_pointer(1), const_cast<char *>("1")), 0);
    },
    [](const UIMod_Ops &ops, void *host) {
        uint32_t next = 0;
        EXPECT_EQ(ops.getNextId(host, 1, &next), 0);
        EXPECT_EQ(next, 2u);
    },
    [](const UIMod_Ops &ops, void *host) {
        uint32_t valid = 0;
        EXPECT_EQ(ops.checkId(host, 2, &valid), 0);
    },
    [](const UIMod_Ops &ops, void *host) { EXPECT_EQ(ops.hookF(host), -2); },
    [](const UIMod_Ops &ops, void *host) { EXPECT_EQ(ops.exit(host), 0); },
    [](const UIMod_Ops &ops, void *host) { EXPECT_EQ(ops.init(host), 0); },
};

class FirstCalls : public ModuleTest, public testing::WithParamInterface<int> {};

TEST_P(FirstCalls, AllFindTheSameObjectConstructedOnce)
{
    std::latch start(static_cast<std::ptrdiff_t>(std::size(first_calls)));
    std::vector<std::thread> threads;
    for (Call call : first_calls)
        threads.emplace_back([&, call] {
            start.arrive_and_wait();
            call(ops_, host_);
        });
    for (auto &thread : threads)
        thread.join();

    // Two inits, a read of the unknown cache and a write, all with one
    // object as their context (sent() checks that).
    EXPECT_EQ(sent().size(), 4u);
    // One object: a reply to any command reaches the cache every entry reads.
    reply("1");
    EXPECT_EQ(value(1), "2");
}

// Each round loads a fresh copy, so each races a fresh one-time guard.
INSTANTIATE_TEST_SUITE_P(Rounds, FirstCalls, testing::Range(0, 8));

}  // namespace
