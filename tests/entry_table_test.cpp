// Registration, the entry table, the id walk and the constant operations.
#include <cstring>

#include "module_host.h"

namespace {

constexpr uintptr_t sentinel = 0x5a5a5a5a;
constexpr size_t words = sizeof(UIMod_Ops) / sizeof(void *);

// The table as the host's memory holds it: one pointer-wide word a field
// (32 bits on the target), the 32-bit trailer at the start of the last word.
struct RawTable {
    uintptr_t word[words];

    uint32_t trailer() const
    {
        uint32_t value;
        std::memcpy(&value, &word[22], sizeof value);
        return value;
    }
    template <typename Function>
    Function *at(size_t index) const
    {
        return reinterpret_cast<Function *>(word[index]);
    }
};
static_assert(sizeof(UIMod_Ops) == 23 * sizeof(void *), "23 pointer-wide words");

RawTable raw(const UIMod_Ops &ops)
{
    RawTable table{};
    std::memcpy(&table, &ops, sizeof ops);
    return table;
}

UIMod_Ops table_with_sentinel()
{
    UIMod_Ops ops;
    std::memset(&ops, 0xa5, sizeof ops);
    ops.unassigned = sentinel;
    return ops;
}

class EntryTable : public ModuleTest {};

using IntHook = int(void *);
using VoidHook = void(void *);
using IdOperation = int(void *, uintptr_t, uint32_t *);
using TextOperation = ModuleTest::TextOperation;

// What each word must do, told apart from every other word's operation:
// the layout is read by index, independently of the struct's field names.
struct WordProbe {
    size_t index;
    const char *operation;
    void (*probe)(ModuleTest &test, const RawTable &table, size_t index);
};

const WordProbe word_probes[] = {
    {1, "init", [](ModuleTest &t, const RawTable &w, size_t i) {
         EXPECT_EQ(w.at<IntHook>(i)(t.host_), 0);
         EXPECT_EQ(t.sent(), std::vector<std::string>{"ldap ldap show_loop_prevention_enabled"});
     }},
    {2, "exit", [](ModuleTest &t, const RawTable &w, size_t i) {
         EXPECT_EQ(w.at<IntHook>(i)(t.host_), 0);
         EXPECT_TRUE(t.sent().empty());
     }},
    {3, "getFirstId", [](ModuleTest &t, const RawTable &w, size_t i) {
         uint32_t id = 0;
         EXPECT_EQ(w.at<IdOperation>(i)(t.host_, 0, &id), 0);
         EXPECT_EQ(id, 1u);
         EXPECT_EQ(w.at<IdOperation>(i)(t.host_, 1, &id), -1);
     }},
    {4, "getNextId", [](ModuleTest &t, const RawTable &w, size_t i) {
         uint32_t id = 0;
         EXPECT_EQ(w.at<IdOperation>(i)(t.host_, 1, &id), 0);
         EXPECT_EQ(id, 2u);
     }},
    {5, "getValue", [](ModuleTest &t, const RawTable &w, size_t i) {
         EXPECT_EQ(t.fetch(w.at<TextOperation>(i), 2), "0");
         EXPECT_EQ(standin::pidfile_paths().size(), 1u);
     }},
    {6, "getName", [](ModuleTest &t, const RawTable &w, size_t i) {
         EXPECT_EQ(t.fetch(w.at<TextOperation>(i), 2), "capture_topology_trace_is_running");
     }},
    {7, "checkId", [](ModuleTest &t, const RawTable &w, size_t i) {
         uint32_t valid = 0;
         EXPECT_EQ(w.at<IdOperation>(i)(t.host_, 2, &valid), 0);
         EXPECT_EQ(valid, 1u);
     }},
    {8, "setValue", [](ModuleTest &t, const RawTable &w, size_t i) {
         EXPECT_EQ(w.at<int(void *, void *, char *)>(i)(t.host_, id_pointer(1), const_cast<char *>("2")), 0);
         EXPECT_EQ(t.sent(), std::vector<std::string>{"ldap ldap set_loop_prevention_enabled 1"});
     }},
    {9, "hookA", [](ModuleTest &t, const RawTable &w, size_t i) { EXPECT_EQ(w.at<IntHook>(i)(t.host_), -1); }},
    {10, "hookB", [](ModuleTest &t, const RawTable &w, size_t i) { EXPECT_EQ(w.at<IntHook>(i)(t.host_), -1); }},
    {11, "hookC", [](ModuleTest &t, const RawTable &w, size_t i) { EXPECT_EQ(w.at<IntHook>(i)(t.host_), -1); }},
    {12, "hookD", [](ModuleTest &t, const RawTable &w, size_t i) { w.at<VoidHook>(i)(t.host_); }},
    {13, "freeString", [](ModuleTest &t, const RawTable &w, size_t i) {
         standin::set_release_result(77);
         EXPECT_EQ(w.at<int(void *, char *)>(i)(t.host_, nullptr), 77);
         EXPECT_EQ(standin::releases().size(), 1u);
     }},
    {15, "hookE", [](ModuleTest &t, const RawTable &w, size_t i) { EXPECT_EQ(w.at<IntHook>(i)(t.host_), 0); }},
    {16, "hookF", [](ModuleTest &t, const RawTable &w, size_t i) { EXPECT_EQ(w.at<IntHook>(i)(t.host_), -2); }},
    {17, "hookG", [](ModuleTest &t, const RawTable &w, size_t i) { EXPECT_EQ(w.at<IntHook>(i)(t.host_), -2); }},
    {18, "hookH", [](ModuleTest &t, const RawTable &w, size_t i) { EXPECT_EQ(w.at<IntHook>(i)(t.host_), 0); }},
    {19, "hookI", [](ModuleTest &t, const RawTable &w, size_t i) { EXPECT_EQ(w.at<IntHook>(i)(t.host_), 0); }},
    {20, "hookJ", [](ModuleTest &t, const RawTable &w, size_t i) { w.at<VoidHook>(i)(t.host_); }},
    {21, "hookK", [](ModuleTest &t, const RawTable &w, size_t i) { w.at<VoidHook>(i)(t.host_); }},
};

void PrintTo(const WordProbe &probe, std::ostream *out)
{
    *out << probe.index << " " << probe.operation;
}

class RawWord : public ModuleTest, public testing::WithParamInterface<WordProbe> {};

TEST_P(RawWord, HoldsTheEntryOfItsOperation)
{
    UIMod_Ops ops = table_with_sentinel();
    EXPECT_EQ(module_.register_fn()(&ops), 0);
    EXPECT_EQ(standin::service_calls(), 0) << "registration calls no host service";
    RawTable table = raw(ops);
    EXPECT_STREQ(reinterpret_cast<const char *>(table.word[0]), "meshd");
    EXPECT_EQ(table.word[14], sentinel) << "the unassigned word keeps what the host put there";
    EXPECT_EQ(table.trailer(), 1u);

    GetParam().probe(*this, table, GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(Layout, RawWord, testing::ValuesIn(word_probes), [](const auto &param) {
    return std::to_string(param.param.index) + "_" + param.param.operation;
});

TEST_F(EntryTable, ASecondTableIsFilledAlike)
{
    UIMod_Ops first = table_with_sentinel();
    UIMod_Ops second = table_with_sentinel();
    EXPECT_EQ(module_.register_fn()(&first), 0);
    EXPECT_EQ(module_.register_fn()(&second), 0);
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
    EXPECT_EQ(std::memcmp(&first, &ops_, offsetof(UIMod_Ops, unassigned)), 0);
}

struct ConstantHook {
    const char *name;
    int (*UIMod_Ops::*field)(void *);
    int result;
};

const ConstantHook constant_hooks[] = {
    {"hookA", &UIMod_Ops::hookA, -1}, {"hookB", &UIMod_Ops::hookB, -1},
    {"hookC", &UIMod_Ops::hookC, -1}, {"hookE", &UIMod_Ops::hookE, 0},
    {"hookF", &UIMod_Ops::hookF, -2}, {"hookG", &UIMod_Ops::hookG, -2},
    {"hookH", &UIMod_Ops::hookH, 0},  {"hookI", &UIMod_Ops::hookI, 0},
};

TEST_F(EntryTable, HooksReturnTheirFixedResultsAndTouchNothing)
{
    for (int round = 0; round < 2; ++round) {
        for (const auto &hook : constant_hooks)
            EXPECT_EQ((ops_.*hook.field)(host_), hook.result) << hook.name;
        ops_.hookD(host_);
        ops_.hookJ(host_);
        ops_.hookK(host_);
    }
    EXPECT_EQ(standin::service_calls(), 0);
    // The cache is untouched: the first read still finds it unknown.
    EXPECT_EQ(value(1), "0");
    EXPECT_EQ(sent(), std::vector<std::string>{"ldap ldap show_loop_prevention_enabled"});
}

// Whatever entry comes first constructs the module object with an unknown cache.
struct FirstCall {
    const char *name;
    void (*call)(const UIMod_Ops &, void *host);
};

const FirstCall first_calls[] = {
    {"hookF", [](const UIMod_Ops &ops, void *host) { EXPECT_EQ(ops.hookF(host), -2); }},
    {"exit", [](const UIMod_Ops &ops, void *host) { EXPECT_EQ(ops.exit(host), 0); }},
    {"hookK", [](const UIMod_Ops &ops, void *host) { ops.hookK(host); }},
    {"checkId",
     [](const UIMod_Ops &ops, void *host) {
         uint32_t valid = 0;
         EXPECT_EQ(ops.checkId(host, 3, &valid), -1);
     }},
};

void PrintTo(const FirstCall &call, std::ostream *out)
{
    *out << call.name;
}

class FirstEntry : public ModuleTest, public testing::WithParamInterface<FirstCall> {};

TEST_P(FirstEntry, ConstructsTheObjectWithAnUnknownCache)
{
    GetParam().call(ops_, host_);
    EXPECT_EQ(value(1), "0");
    EXPECT_EQ(sent(), std::vector<std::string>{"ldap ldap show_loop_prevention_enabled"});
    EXPECT_EQ(name(1), "loop_prevention_state");
}

INSTANTIATE_TEST_SUITE_P(AnyEntry, FirstEntry, testing::ValuesIn(first_calls),
                         [](const auto &param) { return std::string(param.param.name); });

struct IdCase {
    const char *operation;
    int (*UIMod_Ops::*field)(void *, uintptr_t, uint32_t *);
    uintptr_t argument;
    int result;
    uint32_t stored;  // meaningful on success only
};

constexpr uintptr_t largest_32 = 0xffffffffu;

const IdCase id_cases[] = {
    {"getFirstId", &UIMod_Ops::getFirstId, 0, 0, 1},
    {"getFirstId", &UIMod_Ops::getFirstId, 1, -1, 0},
    {"getFirstId", &UIMod_Ops::getFirstId, 2, -1, 0},
    {"getFirstId", &UIMod_Ops::getFirstId, largest_32, -1, 0},
    {"getNextId", &UIMod_Ops::getNextId, 1, 0, 2},
    {"getNextId", &UIMod_Ops::getNextId, 2, -1, 0},
    {"getNextId", &UIMod_Ops::getNextId, 0, -1, 0},
    {"getNextId", &UIMod_Ops::getNextId, 3, -1, 0},
    {"getNextId", &UIMod_Ops::getNextId, largest_32, -1, 0},
    {"getNextId", &UIMod_Ops::getNextId, UINTPTR_MAX, -1, 0},
    {"checkId", &UIMod_Ops::checkId, 0, 0, 1},
    {"checkId", &UIMod_Ops::checkId, 1, 0, 1},
    {"checkId", &UIMod_Ops::checkId, 2, 0, 1},
    {"checkId", &UIMod_Ops::checkId, 3, -1, 0},
    {"checkId", &UIMod_Ops::checkId, largest_32, -1, 0},
    {"checkId", &UIMod_Ops::checkId, UINTPTR_MAX, -1, 0},
};

TEST_F(EntryTable, IdOperationsKeepToTheirBounds)
{
    constexpr uint32_t untouched = 0xdeadbeef;
    for (const auto &c : id_cases) {
        uint32_t out = untouched;
        EXPECT_EQ((ops_.*c.field)(host_, c.argument, &out), c.result)
            << c.operation << "(" << c.argument << ")";
        EXPECT_EQ(out, c.result == 0 ? c.stored : untouched) << c.operation << "(" << c.argument << ")";
    }
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(standin::service_calls(), 0);
}

TEST_F(EntryTable, TheIdWalkVisitsBothValuesOnce)
{
    std::vector<std::string> walked;
    uint32_t id = 0;
    for (int result = ops_.getFirstId(host_, 0, &id); result == 0;
         result = ops_.getNextId(host_, id, &id))
        walked.push_back(name(id));
    EXPECT_EQ(walked, (std::vector<std::string>{"loop_prevention_state",
                                                "capture_topology_trace_is_running"}));
}

TEST_F(EntryTable, ExitFirstLeavesEverythingWorking)
{
    EXPECT_EQ(ops_.exit(host_), 0);
    EXPECT_EQ(name(1), "loop_prevention_state");
    EXPECT_EQ(ops_.init(host_), 0);
    reply("1");
    EXPECT_EQ(ops_.exit(host_), 0);
    EXPECT_EQ(value(1), "2") << "exit keeps the cache";
}

}  // namespace
