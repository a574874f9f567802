// Registration, the entry table, the id walk and the constant operations.
#include <algorithm>
#include <cstring>

#include "module_host.h"

namespace {

using standin::contract::query_command;
using standin::contract::set_enabled_command;

// Its bytes differ from the 0xa5 fill of table_with_sentinel(), so a word left at the fill can't
// pass for the unassigned word.
constexpr uintptr_t sentinel = 0x5a5a5a5a;
// 23 by the assertion below, so the last index is 22, the word that holds the trailer.
constexpr size_t words = sizeof(UIMod_Ops) / sizeof(void *);

// The table as the host's memory holds it: one pointer-wide word a field
// (32 bits on the target), the 32-bit trailer at the start of the last word.
struct RawTable {
    uintptr_t word[words];

    uint32_t trailer() const
    {
        // Only the first four bytes of word 22 are copied. With 8-byte pointers the other four are
        // padding and must not take part in any comparison, and a copy gives the right value in
        // either byte order.
        uint32_t value;
        std::memcpy(&value, &word[22], sizeof value);
        return value;
    }
    template <typename Function>
    Function *at(size_t index) const
    {
        // Nothing checks the signature the caller names. A probe that gives the wrong type for its
        // index calls through a mismatched pointer, so index and type have to be changed together.
        return reinterpret_cast<Function *>(word[index]);
    }
};
// The literal indexes 14 and 22 in this file rest on this count, and so does raw(), which copies a
// whole table into a RawTable of the same size.
static_assert(sizeof(UIMod_Ops) == 23 * sizeof(void *), "23 pointer-wide words");

// Takes a snapshot by copying bytes, so a later registration into `ops` does not show in a table
// taken earlier.
RawTable raw(const UIMod_Ops &ops)
{
    RawTable table{};
    std::memcpy(&table, &ops, sizeof ops);
    return table;
}

UIMod_Ops table_with_sentinel()
{
    UIMod_Ops ops;
    // A fill other than zero makes a word that registration skips stand out, where a null would
    // look like a deliberate empty entry. The unassigned word is set afterwards, because the fill
    // covers it too.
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
    // A plain function pointer, so a probe can capture nothing. That is why the index is handed to
    // it as an argument.
    void (*probe)(ModuleTest &test, const RawTable &table, size_t index);
};

// Words 0, 14 and 22 have no row, since they hold no function; RawWord checks them itself in every
// case.
const WordProbe word_probes[] = {
    {1, "init",
     [](ModuleTest &t, const RawTable &w, size_t i) {
         EXPECT_EQ(w.at<IntHook>(i)(t.host_), 0);
         // init and exit share a signature and both return 0, so the host calls are what tells
         // them apart: a lookup and a query here, none for exit.
         EXPECT_EQ(t.calls(), (std::vector<HostCall>{ipc_lookup(), dispatch(query_command)}));
     }},
    {2, "exit",
     [](ModuleTest &t, const RawTable &w, size_t i) {
         EXPECT_EQ(w.at<IntHook>(i)(t.host_), 0);
         EXPECT_TRUE(t.calls().empty());
     }},
    {3, "getFirstId",
     [](ModuleTest &t, const RawTable &w, size_t i) {
         uint32_t id = 0;
         EXPECT_EQ(w.at<IdOperation>(i)(t.host_, 0, &id), 0);
         EXPECT_EQ(id, 1u);
         // This second call is the telling one. checkId also answers 0 with id 1, but it accepts
         // an argument of 1, which getFirstId refuses.
         EXPECT_EQ(w.at<IdOperation>(i)(t.host_, 1, &id), -1);
     }},
    {4, "getNextId",
     [](ModuleTest &t, const RawTable &w, size_t i) {
         uint32_t id = 0;
         // For the argument 1, getFirstId fails and checkId stores 1; storing 2 is particular to
         // getNextId.
         EXPECT_EQ(w.at<IdOperation>(i)(t.host_, 1, &id), 0);
         EXPECT_EQ(id, 2u);
     }},
    {5, "getValue",
     [](ModuleTest &t, const RawTable &w, size_t i) {
         EXPECT_EQ(t.fetch(w.at<TextOperation>(i), 2), "0");
         // The same id is used for getName below, so a swap of the two words shows in both the
         // text and the pidfile read.
         EXPECT_EQ(t.calls(), (std::vector<HostCall>{pidfile_read_call(), copy("0"), release()}));
     }},
    {6, "getName",
     [](ModuleTest &t, const RawTable &w, size_t i) {
         EXPECT_EQ(t.fetch(w.at<TextOperation>(i), 2), "capture_topology_trace_is_running");
         EXPECT_EQ(t.calls(), (std::vector<HostCall>{copy("capture_topology_trace_is_running"), release()}));
     }},
    {7, "checkId",
     [](ModuleTest &t, const RawTable &w, size_t i) {
         uint32_t valid = 0;
         // Id 2 is refused by getFirstId and by getNextId, so success here singles out checkId.
         EXPECT_EQ(w.at<IdOperation>(i)(t.host_, 2, &valid), 0);
         EXPECT_EQ(valid, 1u);
     }},
    {8, "setValue",
     [](ModuleTest &t, const RawTable &w, size_t i) {
         EXPECT_EQ(w.at<int(void *, void *, char *)>(i)(t.host_, id_pointer(1), const_cast<char *>("2")), 0);
         EXPECT_EQ(t.calls(), (std::vector<HostCall>{ipc_lookup(), dispatch(set_enabled_command)}));
     }},
    {13, "freeString",
     [](ModuleTest &t, const RawTable &w, size_t i) {
         // The result is set on the host's side, so the entry has to pass it through: a constant
         // of its own would not be 77. The release is also expected for a null text.
         standin::set_release_result(77);
         EXPECT_EQ(w.at<int(void *, char *)>(i)(t.host_, nullptr), 77);
         EXPECT_EQ(t.calls(), std::vector<HostCall>{release()});
     }},
};

using standin::contract::constant_hooks;
using standin::contract::empty_hooks;

// Finds the expected result again from the index, because a captureless probe can't hold its table
// row. An index without a row records a failure, and the 0 returned then only lets the caller
// finish.
int fixed_result_of_word(size_t index)
{
    for (const auto &hook : constant_hooks)
        if (hook.index == index)
            return hook.result;
    ADD_FAILURE() << "no constant hook at word " << index;
    return 0;
}

// The probes above, and one for each hook, in the order of the words.
std::vector<WordProbe> every_word_probe()
{
    std::vector<WordProbe> probes(std::begin(word_probes), std::end(word_probes));
    for (const auto &hook : constant_hooks)
        probes.push_back({hook.index, hook.name, [](ModuleTest &t, const RawTable &w, size_t i) {
                              EXPECT_EQ(w.at<IntHook>(i)(t.host_), fixed_result_of_word(i));
                          }});
    for (const auto &hook : empty_hooks)
        probes.push_back({hook.index, hook.name, [](ModuleTest &t, const RawTable &w, size_t i) {
                              w.at<VoidHook>(i)(t.host_);
                              // A void hook has no result to compare. What can be checked is that
                              // the call returns and reaches no host service.
                              EXPECT_EQ(standin::service_calls(), 0);
                          }});
    std::sort(probes.begin(), probes.end(),
              [](const WordProbe &a, const WordProbe &b) { return a.index < b.index; });
    return probes;
}

// GoogleTest finds PrintTo by argument-dependent lookup and uses it in failure messages; without
// it the struct would be shown as raw bytes.
void PrintTo(const WordProbe &probe, std::ostream *out)
{
    *out << probe.index << " " << probe.operation;
}

// The host's context, which no entry reads: whatever it is, the results are
// the same.
struct HostContext {
    const char *label;
    void *context;
};

// The null row would also expose an entry that refuses a null context, which the unreadable
// pointer alone would not.
const HostContext host_contexts[] = {{"Unreadable", standin::unreadable()}, {"Null", nullptr}};

void PrintTo(const HostContext &host, std::ostream *out)
{
    *out << host.label;
}

class RawWord : public ModuleTest, public testing::WithParamInterface<std::tuple<WordProbe, HostContext>> {};

TEST_P(RawWord, HoldsTheEntryOfItsOperation)
{
    const auto &[probe, host] = GetParam();
    // A table of its own, with every byte preset, so that each word checked below can only come
    // from this registration.
    UIMod_Ops ops = table_with_sentinel();
    EXPECT_EQ(module_.register_fn()(&ops), 0);
    EXPECT_EQ(standin::service_calls(), 0) << "registration calls no host service";
    RawTable table = raw(ops);
    EXPECT_STREQ(reinterpret_cast<const char *>(table.word[0]), "meshd");
    EXPECT_EQ(table.word[14], sentinel) << "the unassigned word keeps what the host put there";
    EXPECT_EQ(table.trailer(), 1u);

    // Set only after registration. The probes pass t.host_ to the entries, so this is how the
    // context of the case reaches them.
    host_ = host.context;
    probe.probe(*this, table, probe.index);
}

// Word 1 with the first context gives "1_init_Unreadable". GoogleTest needs unique names, and the
// context's label separates the two runs of a probe.
const auto word_and_host = [](const auto &info) {
    const WordProbe &probe = std::get<0>(info.param);
    return std::to_string(probe.index) + "_" + probe.operation + "_" + std::get<1>(info.param).label;
};

INSTANTIATE_TEST_SUITE_P(Layout, RawWord,
                         testing::Combine(testing::ValuesIn(every_word_probe()),
                                          testing::ValuesIn(host_contexts)),
                         word_and_host);

// What a second table holds before it is registered: registration reads
// nothing from it, so a table that already names the module is filled all
// the same.
struct SecondTable {
    const char *label;
    // Receives the first table so that a row can reuse its module_name pointer, not merely an
    // equal text.
    UIMod_Ops (*before)(const UIMod_Ops &first);
};

const SecondTable second_tables[] = {
    {"Sentinel", [](const UIMod_Ops &) { return table_with_sentinel(); }},
    {"NameThenZeros",
     [](const UIMod_Ops &first) {
         // Zeroes the unassigned word as well, so the value expected there after registration is 0
         // and not the sentinel.
         UIMod_Ops ops{};
         ops.module_name = first.module_name;
         return ops;
     }},
    {"NameThenSentinel",
     [](const UIMod_Ops &first) {
         UIMod_Ops ops = table_with_sentinel();
         ops.module_name = first.module_name;
         return ops;
     }},
};

void PrintTo(const SecondTable &table, std::ostream *out)
{
    *out << table.label;
}

class SecondRegistration : public ModuleTest, public testing::WithParamInterface<SecondTable> {};

TEST_P(SecondRegistration, FillsEveryWordAsTheFirst)
{
    UIMod_Ops first = table_with_sentinel();
    EXPECT_EQ(module_.register_fn()(&first), 0);
    UIMod_Ops second = GetParam().before(first);
    // Read before the second registration. Taken afterwards, it would agree with whatever
    // registration had left there, and the check would prove nothing.
    const uintptr_t unassigned = second.unassigned;
    EXPECT_EQ(module_.register_fn()(&second), 0);

    // Word by word: the trailer's word may hold padding, which is no field.
    const RawTable filled = raw(first);
    const RawTable table = raw(second);
    // Stops at index 21; the trailer in word 22 is compared separately as 32 bits.
    for (size_t index = 0; index + 1 < words; ++index)
        EXPECT_EQ(table.word[index], index == 14 ? unassigned : filled.word[index]) << "word " << index;
    EXPECT_EQ(table.trailer(), 1u);
    // Compares the bytes ahead of the unassigned word with those in ops_. The comparison ends
    // there because that word belongs to the host and may differ between tables.
    EXPECT_EQ(std::memcmp(&first, &ops_, offsetof(UIMod_Ops, unassigned)), 0);
    EXPECT_EQ(standin::service_calls(), 0);
}

INSTANTIATE_TEST_SUITE_P(AfterAFirst, SecondRegistration, testing::ValuesIn(second_tables),
                         [](const auto &param) { return std::string(param.param.label); });

// Whatever entry comes first constructs the module object with an unknown cache.
struct FirstCall {
    const char *name;
    void (*call)(const UIMod_Ops &, void *host);
};

// None of these calls sends a query, so the host calls expected in FirstEntry belong entirely to
// the two reads that follow. The checkId row shows that a refused call will do as the first one.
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
    EXPECT_EQ(name(1), "loop_prevention_state");
    // The lookup and query before the first copy are the evidence of an unknown cache: with a
    // known state the read would go straight to the copy.
    EXPECT_EQ(calls(), (std::vector<HostCall>{ipc_lookup(), dispatch(query_command), copy("0"), release(),
                                              copy("loop_prevention_state"), release()}));
}

INSTANTIATE_TEST_SUITE_P(AnyEntry, FirstEntry, testing::ValuesIn(first_calls),
                         [](const auto &param) { return std::string(param.param.name); });

struct IdCase {
    const char *operation;
    // A pointer to a member of the table, which lets one loop drive all three operations, as they
    // share a signature.
    int (*UIMod_Ops::*field)(void *, uintptr_t, uint32_t *);
    uintptr_t argument;
    int result;
    uint32_t stored;  // meaningful on success only
};

// Equal to UINTPTR_MAX where pointers have 32 bits, so the two rows for an operation coincide
// there. With 64 bits they are different arguments.
constexpr uintptr_t largest_32 = 0xffffffffu;

// checkId accepts 0 and stores 1 for it, as it does for 1, whereas getNextId refuses 0.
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

// Every id operation refuses what matches 1 or 2 only in its low 32 bits.
std::vector<IdCase> every_id_case()
{
    std::vector<IdCase> cases(std::begin(id_cases), std::end(id_cases));
    for (uintptr_t id : ids_matching_only_in_low_32_bits()) {
        // getFirstId accepts only 0, hence the subtraction. An id of 0x100000001 becomes
        // 0x100000000, whose low 32 bits are 0, so an entry that cut its argument to 32 bits would
        // wrongly accept it.
        cases.push_back({"getFirstId", &UIMod_Ops::getFirstId, id - 1, -1, 0});
        cases.push_back({"getNextId", &UIMod_Ops::getNextId, id, -1, 0});
        cases.push_back({"checkId", &UIMod_Ops::checkId, id, -1, 0});
    }
    return cases;
}

TEST_F(EntryTable, IdOperationsKeepToTheirBounds)
{
    // Preset before each call, so that a refusal which still writes its output is caught: on
    // failure the value must come back unchanged.
    constexpr uint32_t untouched = 0xdeadbeef;
    for (const auto &c : every_id_case()) {
        uint32_t out = untouched;
        // The parentheses are required, because a call binds tighter than the .* operator.
        EXPECT_EQ((ops_.*c.field)(host_, c.argument, &out), c.result)
            << c.operation << "(" << c.argument << ")";
        EXPECT_EQ(out, c.result == 0 ? c.stored : untouched) << c.operation << "(" << c.argument << ")";
    }
    EXPECT_EQ(standin::service_calls(), 0);
}

TEST_F(EntryTable, TheIdWalkVisitsBothValuesOnce)
{
    std::vector<std::string> walked;
    uint32_t id = 0;
    // The walk goes 1, 2, and ends when getNextId refuses 2. `id` is both argument and output,
    // which works because the argument is passed by value before the call stores the next id.
    for (int result = ops_.getFirstId(host_, 0, &id); result == 0; result = ops_.getNextId(host_, id, &id))
        walked.push_back(name(id));
    EXPECT_EQ(walked,
              (std::vector<std::string>{"loop_prevention_state", "capture_topology_trace_is_running"}));
}

TEST_F(EntryTable, ExitFirstLeavesEverythingWorking)
{
    // exit is the very first call here. Names, init and replies must work after it, and a second
    // exit must leave the state learned in between: the line "1" reads back as "2".
    EXPECT_EQ(ops_.exit(host_), 0);
    EXPECT_EQ(name(1), "loop_prevention_state");
    EXPECT_EQ(ops_.init(host_), 0);
    reply("1");
    EXPECT_EQ(ops_.exit(host_), 0);
    EXPECT_EQ(value(1), "2") << "exit keeps the cache";
}

}  // namespace
