// The value catalogue: names, the PID-file value, unknown ids, host strings.
#include <climits>

#include "module_host.h"

namespace {

// Adds nothing to ModuleTest; it only gives these tests their own suite name.
class Catalogue : public ModuleTest {};

const char *const pid_file = "/var/run/capture_topology_trace.pid";

TEST_F(Catalogue, NamesTheTwoValues)
{
    EXPECT_EQ(name(1), "loop_prevention_state");
    EXPECT_EQ(name(2), "capture_topology_trace_is_running");
    // Each name costs one copy and its release, in that order, with no IPC or PID file call
    // between.
    EXPECT_EQ(calls(), (std::vector<HostCall>{copy("loop_prevention_state"), release(),
                                              copy("capture_topology_trace_is_running"), release()}));
}

// Ids outside the catalogue, 257 among them: its lowest byte is 1.
const uintptr_t unknown_ids[] = {0, 3, 257, 258, UINTPTR_MAX, uintptr_t{1} << (sizeof(void *) * 8 - 1)};

TEST_F(Catalogue, UnknownIdsFailAndTouchNothing)
{
    std::vector<uintptr_t> ids(std::begin(unknown_ids), std::end(unknown_ids));
    for (uintptr_t id : ids_matching_only_in_low_32_bits())
        ids.push_back(id);
    // `out` starts at a local array, so comparing pointers shows that a refused id leaves the
    // out-parameter alone, without even storing NULL.
    char untouched_text[] = "untouched";
    for (uintptr_t id : ids) {
        SCOPED_TRACE(id);
        char *out = untouched_text;
        EXPECT_EQ(ops_.getName(host_, id_pointer(id), &out), -1);
        EXPECT_EQ(out, untouched_text);
        EXPECT_EQ(ops_.getValue(host_, id_pointer(id), &out), -1);
        EXPECT_EQ(out, untouched_text);
        // setValue tests the id before it looks at the text, so a refused id must not lead to a
        // read of it.
        EXPECT_EQ(ops_.setValue(host_, id_pointer(id), unreadable_text()), -1);
    }
    EXPECT_EQ(standin::service_calls(), 0);
}

struct PidCase {
    int pidfile_result;
    const char *text;
};

// Only -1 means stopped. The results 0, -2 and INT_MIN catch a looser test: with "< 0", -2 would
// give "0" instead of "1".
const PidCase pid_cases[] = {
    {-1, "0"}, {1234, "1"}, {1, "1"}, {0, "1"}, {-2, "1"}, {INT_MIN, "1"}, {INT_MAX, "1"},
};

TEST_F(Catalogue, TheCaptureValueFollowsThePidFileOnEveryRead)
{
    std::vector<HostCall> expected;
    for (const auto &c : pid_cases) {
        standin::set_pidfile_result(c.pidfile_result);
        EXPECT_EQ(value(2), c.text) << "pidfile_read " << c.pidfile_result;
        // Three calls per read, the PID file always first: a remembered result would drop that
        // call from the second case on.
        expected.insert(expected.end(), {pidfile_read_call(), copy(c.text), release()});
    }
    EXPECT_EQ(calls(), expected);
    EXPECT_EQ(standin::pidfile_paths(), std::vector<std::string>(std::size(pid_cases), pid_file));
}

TEST_F(Catalogue, EveryRequestHandsOutItsOwnString)
{
    char *first = nullptr;
    char *second = nullptr;
    ASSERT_EQ(ops_.getValue(host_, id_pointer(2), &first), 0);
    ASSERT_EQ(ops_.getValue(host_, id_pointer(2), &second), 0);
    // Both strings are still held here, so equal pointers would mean one copy handed out twice and
    // later released twice.
    EXPECT_NE(first, second);
    EXPECT_EQ(standin::pidfile_paths().size(), 2u);
    EXPECT_EQ(standin::live_strings(), 2);
    // Given back in the other order.
    EXPECT_EQ(ops_.freeString(host_, second), 0);
    EXPECT_EQ(ops_.freeString(host_, first), 0);
    auto releases = standin::releases();
    ASSERT_EQ(releases.size(), 2u);
    EXPECT_EQ(releases[0].pointer, second);
    EXPECT_EQ(releases[1].pointer, first);
}

struct CopyCase {
    const char *label;
    // A member pointer into the entry table: getName and getValue have the same signature, so one
    // loop can drive both.
    int (*UIMod_Ops::*field)(void *, void *, char **);
    uintptr_t id;
    std::vector<HostCall> calls;  // of the request whose copy fails
};

// getValue(1) starts from an unknown cache, so it looks up the IPC handle and dispatches the query
// before it copies "0", the text of the unknown state.
const CopyCase copy_cases[] = {
    {"getName(1)", &UIMod_Ops::getName, 1, {copy("loop_prevention_state")}},
    {"getName(2)", &UIMod_Ops::getName, 2, {copy("capture_topology_trace_is_running")}},
    {"getValue(1)",
     &UIMod_Ops::getValue,
     1,
     {ipc_lookup(), dispatch(standin::contract::query_command), copy("0")}},
    {"getValue(2)", &UIMod_Ops::getValue, 2, {pidfile_read_call(), copy("0")}},
};

TEST_F(Catalogue, AFailedCopyStoresNullAndFails)
{
    for (const auto &c : copy_cases) {
        SCOPED_TRACE(c.label);
        // Starts each case afresh, so that the comparison below covers this request's calls and
        // not those of earlier cases.
        mark();
        standin::fail_copies(1);
        char placeholder[] = "placeholder";
        char *out = placeholder;
        EXPECT_EQ((ops_.*c.field)(host_, id_pointer(c.id), &out), -1);
        // Unlike an unknown id, which leaves `out` as it was, a failed copy overwrites the
        // placeholder with NULL.
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(calls(), c.calls) << "a query sent stays sent";
        // The next copy succeeds again.
        char *again = nullptr;
        // For getValue(1) the cache is still unknown, as no reply has set it, so this read queries
        // again; the calls were compared before it for that reason.
        EXPECT_EQ((ops_.*c.field)(host_, id_pointer(c.id), &again), 0);
        ASSERT_NE(again, nullptr);
        ops_.freeString(host_, again);
    }
}

TEST_F(Catalogue, FreeStringPassesAnythingOnAndReturnsTheHostsResult)
{
    const int results[] = {0, -1, 42};
    for (int result : results) {
        standin::set_release_result(result);
        // The entry neither filters a null text nor folds the result into 0 or -1 as setValue
        // does: 42 comes back as 42.
        EXPECT_EQ(ops_.freeString(host_, nullptr), result);
    }
    auto releases = standin::releases();
    ASSERT_EQ(releases.size(), std::size(results));
    for (const auto &release : releases)
        EXPECT_EQ(release.pointer, nullptr);
}

}  // namespace
