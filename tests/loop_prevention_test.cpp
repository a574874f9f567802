// The loop-prevention cache: its state machine, and the host calls of each
// event and operation, in their order: messages, commands, reply sockets.
#include <functional>
#include <optional>

#include "module_host.h"

namespace {

// Defined ahead of the tables that use them, since objects at namespace scope in one file are
// initialized in order. The `writes` table also keeps the addresses of two of them.
const std::string query = standin::contract::query_command;
const std::string set_disabled = standin::contract::set_disabled_command;
const std::string set_enabled = standin::contract::set_enabled_command;

// Every expected message carries one of these function names, so the comparisons fail if the
// module logs the same text under another name.
const char *const change_fn = "set_loop_prevention_state";
const char *const ready_fn = "zicmd_loop_prevention_state_data_ready";
const char *const execute_fn = "zicmd_execute_command";
const char *const set_fn = "zicmd_set_loop_prevention_state";

// `text` is the value as an entry reads it, not the daemon's digit: a reply line "1" is followed
// by a change to "2".
HostCall changed_to(const std::string &text)
{
    return logged(info(change_fn, "Cached loop prevention state changed to " + text));
}

// Expected for each line that arrives, before it is judged, so an unknown line produces this
// message and then the error below.
HostCall received(const std::string &line)
{
    return logged(info(ready_fn, "Received line \"" + line + "\""));
}

HostCall unknown_line(const std::string &line)
{
    return logged(error(ready_fn, "Received unknown loop prevention state \"" + line + "\""));
}

// Takes the place of the dispatch when the IPC lookup finds nothing, for queries and writes alike.
const HostCall no_endpoint = logged(error(execute_fn, "Pelnor IPC endpoint is not set"));
// The only host call of a refused write: the text is judged before any IPC lookup.
const HostCall refused = logged(error(set_fn, "LoopPreventionState::UNKNOWN is not allowed"));

// The cache as value id 1 reads it.
enum class Cache { unknown, disabled, enabled };

// The texts run one ahead of the daemon's digits. Disabled is "1" here but "0" in a reply, and
// enabled is "2" here but "1" in a reply.
const char *text_of(Cache cache)
{
    return cache == Cache::unknown ? "0" : cache == Cache::disabled ? "1" : "2";
}

// The host calls of `times` reads of value id 1 while the cache holds
// `cache`: the copy of its text, after a query if it is unknown.
std::vector<HostCall> reads_of(Cache cache, int times)
{
    // Assumes that no reply comes in between, so an unknown cache queries on each read: two reads
    // give lookup, dispatch, copy of "0" and release, twice over.
    std::vector<HostCall> all;
    for (int n = 0; n < times; ++n) {
        if (cache == Cache::unknown)
            all.insert(all.end(), {ipc_lookup(), dispatch(query)});
        all.insert(all.end(), {copy(text_of(cache)), release()});
    }
    return all;
}

// The cases share one pattern: start_at() sets the state and marks the call log, the case acts,
// calls() is compared with the complete list in order, and expect_cache() reads the state back.
class LoopPrevention : public ModuleTest {
public:
    // Bring the cache to `cache` through the daemon's own replies, with a
    // query outstanding for the event to answer, then mark.
    void start_at(Cache cache)
    {
        // Sends the first query. For an unknown start it stays unanswered, and it is the command
        // that the event will use.
        EXPECT_EQ(ops_.init(host_), 0);
        if (cache != Cache::unknown) {
            reply(cache == Cache::enabled ? "1" : "0");
            // The reply above answered the earlier query, so a second one is sent to leave a fresh
            // command outstanding.
            EXPECT_EQ(ops_.init(host_), 0);
        }
        mark();
    }

    // The cache holds `cache`: a read yields its text, and asks the host for
    // nothing but the copy unless the cache is unknown, when it queries first.
    void expect_cache(Cache cache)
    {
        // Drops the calls of the case itself, so compare those before calling this. With an
        // unknown cache the read sends another query, which then becomes the newest command.
        mark();
        EXPECT_EQ(value(1), text_of(cache));
        EXPECT_EQ(calls(), reads_of(cache, 1));
    }

    // setValue on a text of the host's own, which it must leave as it was.
    int write(const char *text)
    {
        // Handled apart, because building a std::string from a null pointer is undefined.
        if (text == nullptr)
            return ops_.setValue(host_, id_pointer(1), nullptr);
        std::string given = text;
        // The buffer is writable and includes the terminator, so "12" takes three bytes. A module
        // that wrote into the text would change this copy, and the comparison below would show it.
        std::vector<char> buffer(given.c_str(), given.c_str() + given.size() + 1);
        int result = ops_.setValue(host_, id_pointer(1), buffer.data());
        EXPECT_EQ(std::string(buffer.data(), buffer.size() - 1), given) << "the text was changed";
        return result;
    }

    // The host calls of an event: `before`, the change message if the state
    // moved, then `after`.
    static std::vector<HostCall> with_change(std::vector<HostCall> before, Cache from, Cache to,
                                             const std::vector<HostCall> &after = {})
    {
        // No message is expected when the state stays the same, even if the event set it again.
        // From enabled to unknown the message reads "0".
        if (from != to)
            before.push_back(changed_to(text_of(to)));
        before.insert(before.end(), after.begin(), after.end());
        return before;
    }
};

const Cache all_states[] = {Cache::unknown, Cache::disabled, Cache::enabled};

std::string state_name(Cache cache)
{
    return cache == Cache::unknown ? "Unknown" : cache == Cache::disabled ? "Disabled" : "Enabled";
}

void PrintTo(Cache cache, std::ostream *out)
{
    *out << state_name(cache);
}

// Names a case of a table of states × rows: the state, then the row's label.
const auto state_and_label = [](const auto &info) {
    return state_name(std::get<0>(info.param)) + "_" + std::get<1>(info.param).label;
};

// --- reply lines ------------------------------------------------------------

struct ReplyLine {
    const char *label;
    // A std::string and not a C string, so that a row can hold a NUL inside the line.
    std::string line;
    Cache result;
};

// Just the exact lines "0" and "1" are known states, and every other text makes the cache unknown.
// "01", "1 " and the blanks ending in "1" catch a numeric, prefix or suffix match. The row with a
// NUL is cut to "1" and so enables.
const ReplyLine reply_lines[] = {
    {"Zero", "0", Cache::disabled},
    {"One", "1", Cache::enabled},
    {"Two", "2", Cache::unknown},
    {"True", "true", Cache::unknown},
    {"Empty", "", Cache::unknown},
    {"TrailingBlank", "1 ", Cache::unknown},
    {"TrailingCarriageReturn", "1\r", Cache::unknown},
    {"LeadingZero", "01", Cache::unknown},
    {"TrailingLineFeed", "1\n", Cache::unknown},
    {"ZeroTrailingLineFeed", "0\n", Cache::unknown},
    {"TrailingCarriageReturnLineFeed", "1\r\n", Cache::unknown},
    {"FormatDirectives", "%s%n%x", Cache::unknown},
    {"EmbeddedNul", std::string("1\0", 2), Cache::enabled},
    {"Long", std::string(300, '1'), Cache::unknown},
    {"LongEndingInOne", std::string(299, ' ') + "1", Cache::unknown},
    {"BinaryMix", "\x01\x7f\x80\xfe\xff\t\n\x1b[0m%", Cache::unknown},
};

void PrintTo(const ReplyLine &reply_line, std::ostream *out)
{
    *out << reply_line.label;
}

class ReplyFromState : public LoopPrevention,
                       public testing::WithParamInterface<std::tuple<Cache, ReplyLine>> {};

TEST_P(ReplyFromState, MovesTheCacheAndLogsInOrder)
{
    // A structured binding by value: `from` and `reply_line` belong to a copy of the parameter.
    auto [from, reply_line] = GetParam();
    start_at(from);
    // The module sees the line up to its first NUL, as a C string.
    std::string seen = reply_line.line.c_str();

    standin::Delivery delivery = reply(reply_line.line);

    EXPECT_EQ(delivery.getline_calls, 1);
    // The socket is closed for an unknown line as well: once a line has come, the module has to
    // finish with the socket.
    EXPECT_TRUE(delivery.closed);
    EXPECT_EQ(delivery.close_flags, 0);
    std::vector<HostCall> before = {getline_call(), received(seen)};
    if (reply_line.result == Cache::unknown)
        before.push_back(unknown_line(seen));
    // The close comes last, after the change. For the line "2" while enabled, the order is
    // getline, received, the error, the change to "0", close.
    EXPECT_EQ(calls(), with_change(before, from, reply_line.result, {close_call()}));
    expect_cache(reply_line.result);
}

// Three states by sixteen lines, so each line is also tried where it changes nothing and no change
// message may appear.
INSTANTIATE_TEST_SUITE_P(EveryState, ReplyFromState,
                         testing::Combine(testing::ValuesIn(all_states), testing::ValuesIn(reply_lines)),
                         state_and_label);

// --- other events --------------------------------------------------------------

struct Event {
    const char *label;
    // A plain function pointer. Rows reach the module through the fixture passed in, or through
    // the newest command, which start_at() guarantees to exist.
    void (*apply)(LoopPrevention &test);
    std::optional<Cache> to;       // none: the cache keeps its state
    std::vector<HostCall> before;  // host calls before any change message
    std::vector<HostCall> after;   // and after it
};

void query_via_init(LoopPrevention &test)
{
    // init returns 0 even when its query can't be sent, so the events without IPC or with a
    // rejected dispatch can use this helper too.
    EXPECT_EQ(test.ops_.init(test.host_), 0);
}

// A getline that answers `result` and still sets the line "1": only a
// result of exactly 1 is a line.
template <int result>
void getline_result_with_a_line(LoopPrevention &)
{
    // `result` is a template parameter so that each instance is an ordinary function and fits
    // Event::apply, which can't carry a captured value.
    auto delivery = standin::deliver_getline_result(standin::commands().back(), result, "1");
    EXPECT_EQ(delivery.getline_calls, 1);
    EXPECT_FALSE(delivery.closed) << "no line came, so the socket stays with the host";
}

// Three outcomes recur in these rows. A failure callback, a missing endpoint or a negative
// dispatch makes the cache unknown; a callback without a line or without a context keeps it; a
// line sets it.
const Event events[] = {
    {"FailureCallback",
     [](LoopPrevention &) { standin::deliver_failure(standin::commands().back()); },
     Cache::unknown,
     {},
     {}},
    {"NoLine",
     [](LoopPrevention &) {
         // An answer without a line is not a failure: the cache keeps its state and nothing is
         // logged, unlike in the failure callback above.
         auto delivery = standin::deliver_getline_result(standin::commands().back(), 0);
         EXPECT_EQ(delivery.getline_calls, 1);
         EXPECT_FALSE(delivery.closed);
     },
     std::nullopt,
     {getline_call()},
     {}},
    {"NegativeGetline",
     [](LoopPrevention &) {
         EXPECT_FALSE(standin::deliver_getline_result(standin::commands().back(), -1).closed);
     },
     std::nullopt,
     {getline_call()},
     {}},
    {"GetlineTwo",
     [](LoopPrevention &) {
         EXPECT_FALSE(standin::deliver_getline_result(standin::commands().back(), 2).closed);
     },
     std::nullopt,
     {getline_call()},
     {}},
    {"NullContextReply",
     [](LoopPrevention &) {
         // The null replaces the context the module gave with its command. Without an object to
         // update, the callback must return before it touches the socket, so not even getline is
         // called.
         auto delivery = standin::deliver_line(standin::commands().back(), "0", nullptr);
         EXPECT_EQ(delivery.getline_calls, 0);
         EXPECT_FALSE(delivery.closed);
     },
     std::nullopt,
     {},
     {}},
    {"NullContextFailure",
     [](LoopPrevention &) { standin::deliver_failure(standin::commands().back(), nullptr); },
     std::nullopt,
     {},
     {}},
    {"InitWithoutIpc",
     [](LoopPrevention &test) {
         // IPC is restored before the row ends, because expect_cache() then reads an unknown cache
         // and expects its query to be dispatched.
         standin::set_ipc_present(false);
         query_via_init(test);
         standin::set_ipc_present(true);
     },
     Cache::unknown,
     {ipc_lookup(), no_endpoint},
     {}},
    {"InitRejected",
     [](LoopPrevention &test) {
         // A negative result counts as a failure of the query, though no failure callback arrives.
         standin::set_dispatch_result(-1);
         query_via_init(test);
         standin::set_dispatch_result(0);
     },
     Cache::unknown,
     {ipc_lookup(), dispatch(query)},
     {}},
    {"InitAcceptedPositive",
     [](LoopPrevention &test) {
         // A positive result is no failure for the cache, which keeps its state. A write, by
         // contrast, succeeds only for 0.
         standin::set_dispatch_result(3);
         query_via_init(test);
         standin::set_dispatch_result(0);
     },
     std::nullopt,
     {ipc_lookup(), dispatch(query)},
     {}},
    {"FailureDuringTheDispatch",
     [](LoopPrevention &test) {
         // The callback runs inside the dispatch, which then returns 0. That success must not undo
         // the move to unknown, and the change is logged once.
         standin::on_dispatch([](const standin::Command &command) { standin::deliver_failure(command); });
         query_via_init(test);
         standin::on_dispatch(nullptr);
     },
     Cache::unknown,
     {ipc_lookup(), dispatch(query)},
     {}},
    {"GetlineZeroWithALine", getline_result_with_a_line<0>, std::nullopt, {getline_call()}, {}},
    {"NegativeGetlineWithALine", getline_result_with_a_line<-1>, std::nullopt, {getline_call()}, {}},
    {"GetlineTwoWithALine", getline_result_with_a_line<2>, std::nullopt, {getline_call()}, {}},
    {"GetlineOneWithoutALine",
     [](LoopPrevention &) {
         // The mirror image of the rows above: the result claims a line, but none was set. Both
         // conditions have to hold before a line is taken.
         auto delivery = standin::deliver_getline_result(standin::commands().back(), 1);
         EXPECT_EQ(delivery.getline_calls, 1);
         EXPECT_FALSE(delivery.closed) << "no line came, so the socket stays with the host";
     },
     std::nullopt,
     {getline_call()},
     {}},
    {"ReplyDuringTheWritesDispatch",
     [](LoopPrevention &test) {
         // The reply runs inside setValue, before the dispatch returns. A non-recursive lock held
         // across the dispatch and taken again by the reply would hang here.
         standin::on_dispatch([](const standin::Command &command) { standin::deliver_line(command, "0"); });
         EXPECT_EQ(test.write("1"), 0);
         standin::on_dispatch(nullptr);
     },
     Cache::disabled,
     {ipc_lookup(), dispatch(set_disabled), getline_call(), received("0")},
     {close_call()}},
    {"WriteWithoutIpc",
     [](LoopPrevention &test) {
         // A write that finds no endpoint also discards what was known, just as a query does.
         standin::set_ipc_present(false);
         EXPECT_EQ(test.write("2"), -1);
         standin::set_ipc_present(true);
     },
     Cache::unknown,
     {ipc_lookup(), no_endpoint},
     {}},
};

void PrintTo(const Event &event, std::ostream *out)
{
    *out << event.label;
}

class EventFromState : public LoopPrevention, public testing::WithParamInterface<std::tuple<Cache, Event>> {};

TEST_P(EventFromState, MovesTheCacheAndLogsInOrder)
{
    auto [from, event] = GetParam();
    start_at(from);

    event.apply(*this);

    // Rows without a target state keep `from`, so one row serves all three starts and expects no
    // change message in any of them.
    Cache to = event.to.value_or(from);
    EXPECT_EQ(calls(), with_change(event.before, from, to, event.after));
    expect_cache(to);
}

INSTANTIATE_TEST_SUITE_P(EveryState, EventFromState,
                         testing::Combine(testing::ValuesIn(all_states), testing::ValuesIn(events)),
                         state_and_label);

// --- operations that keep the cache -------------------------------------------

struct Keeping {
    std::string label;
    // A std::function, since the rows built from the hook tables capture a reference, which a
    // function pointer can't hold.
    std::function<void(LoopPrevention &test)> apply;
    std::vector<HostCall> calls;
};

std::vector<Keeping> keeping_operations()
{
    // The writes to ids 2 and 3 pass an unreadable text: the id must be refused before the text is
    // looked at. They log nothing, unlike a refused text for id 1.
    std::vector<Keeping> operations = {
        {"Exit", [](LoopPrevention &t) { EXPECT_EQ(t.ops_.exit(t.host_), 0); }, {}},
        {"GetName1",
         [](LoopPrevention &t) { EXPECT_EQ(t.name(1), "loop_prevention_state"); },
         {copy("loop_prevention_state"), release()}},
        {"GetName2",
         [](LoopPrevention &t) { EXPECT_EQ(t.name(2), "capture_topology_trace_is_running"); },
         {copy("capture_topology_trace_is_running"), release()}},
        {"GetNameOfAnUnknownId",
         [](LoopPrevention &t) {
             char *name = nullptr;
             // The refusal comes before any copy is made, so there is no text to free and no host
             // call to expect.
             EXPECT_EQ(t.ops_.getName(t.host_, id_pointer(3), &name), -1);
         },
         {}},
        {"ReadOfId2",
         [](LoopPrevention &t) { EXPECT_EQ(t.value(2), "0"); },
         {pidfile_read_call(), copy("0"), release()}},
        {"ReadOfAnUnknownId",
         [](LoopPrevention &t) {
             char *text = nullptr;
             EXPECT_EQ(t.ops_.getValue(t.host_, id_pointer(3), &text), -1);
         },
         {}},
        {"WriteOfId2",
         [](LoopPrevention &t) { EXPECT_EQ(t.ops_.setValue(t.host_, id_pointer(2), unreadable_text()), -1); },
         {}},
        {"WriteOfAnUnknownId",
         [](LoopPrevention &t) { EXPECT_EQ(t.ops_.setValue(t.host_, id_pointer(3), unreadable_text()), -1); },
         {}},
        {"FreeString",
         [](LoopPrevention &t) { EXPECT_EQ(t.ops_.freeString(t.host_, nullptr), 0); },
         {release()}},
        {"IdWalk",
         [](LoopPrevention &t) {
             uint32_t id = 0;
             EXPECT_EQ(t.ops_.getFirstId(t.host_, 0, &id), 0);
             // The walk leaves `id` at 2. The refused step after it must not alter `id`, since the
             // checkId that follows relies on it.
             EXPECT_EQ(t.ops_.getNextId(t.host_, id, &id), 0);
             EXPECT_EQ(t.ops_.getNextId(t.host_, id, &id), -1);
             EXPECT_EQ(t.ops_.checkId(t.host_, id, &id), 0);
             EXPECT_EQ(t.ops_.checkId(t.host_, 3, &id), -1);
         },
         {}},
    };
    for (const auto &hook : standin::contract::constant_hooks)
        operations.push_back(
            {hook.name,
             [&hook](LoopPrevention &t) { EXPECT_EQ((t.ops_.*hook.field)(t.host_), hook.result); },
             {}});
    for (const auto &hook : standin::contract::empty_hooks)
        operations.push_back({hook.name, [&hook](LoopPrevention &t) { (t.ops_.*hook.field)(t.host_); }, {}});
    return operations;
}

void PrintTo(const Keeping &operation, std::ostream *out)
{
    *out << operation.label;
}

class KeptFromState : public LoopPrevention,
                      public testing::WithParamInterface<std::tuple<Cache, Keeping>> {};

TEST_P(KeptFromState, MakesItsHostCallsAndLeavesTheCache)
{
    auto [from, operation] = GetParam();
    start_at(from);

    operation.apply(*this);

    // Compared before expect_cache(), which starts a new mark and adds the calls of its own read.
    EXPECT_EQ(calls(), operation.calls);
    expect_cache(from);
}

INSTANTIATE_TEST_SUITE_P(EveryState, KeptFromState,
                         testing::Combine(testing::ValuesIn(all_states),
                                          testing::ValuesIn(keeping_operations())),
                         state_and_label);

// --- dispatch results ----------------------------------------------------------

struct DispatchResult {
    // The sign decides about the cache and zero alone decides about a write. A result of 1 fails
    // the write but keeps the cache; -1 fails it and makes the cache unknown.
    int dispatch;
    int write_result;
    bool moves_to_unknown;
};

// The larger values 1000 and -5 show that the sign matters and not one particular code.
const DispatchResult dispatch_results[] = {
    {0, 0, false}, {1, -1, false}, {1000, -1, false}, {-1, -1, true}, {-5, -1, true},
};

void PrintTo(const DispatchResult &d, std::ostream *out)
{
    *out << "dispatch " << d.dispatch;
}

const auto dispatch_label = [](const auto &info) {
    const int dispatch = info.param.dispatch;
    // Test names allow no minus sign, so -5 becomes "Minus5".
    return dispatch < 0 ? "Minus" + std::to_string(-dispatch) : std::to_string(dispatch);
};

class ReadWithReplyDuringTheDispatch : public LoopPrevention,
                                       public testing::WithParamInterface<DispatchResult> {};

// Whatever the dispatch returns, the read yields the cache as it stands
// after the call: the reply handled during it, then the refusal of a
// negative result.
TEST_P(ReadWithReplyDuringTheDispatch, YieldsTheCacheAfterTheCall)
{
    const DispatchResult d = GetParam();
    standin::set_dispatch_result(d.dispatch);
    // The cache starts unknown, so the read below sends a query, and this hook answers it with "1"
    // before the dispatch returns.
    standin::on_dispatch([](const standin::Command &command) { standin::deliver_line(command, "1"); });
    // The reply has already enabled the cache when the result is examined, so a negative result
    // moves it from enabled back to unknown.
    const Cache after = d.moves_to_unknown ? Cache::unknown : Cache::enabled;
    EXPECT_EQ(value(1), text_of(after));
    // Both settings are undone before expect_cache(): with an unknown cache its read queries
    // again, and the hook would answer that query too.
    standin::on_dispatch(nullptr);
    standin::set_dispatch_result(0);
    std::vector<HostCall> expected = {ipc_lookup(),  dispatch(query), getline_call(),
                                      received("1"), changed_to("2"), close_call()};
    // For -5 this adds the change to "0" and a copy of "0" after the close. For 0 it adds no
    // second change, only a copy of "2".
    expected = with_change(expected, Cache::enabled, after, {copy(text_of(after)), release()});
    EXPECT_EQ(calls(), expected);
    expect_cache(after);
}

INSTANTIATE_TEST_SUITE_P(EveryDispatchResult, ReadWithReplyDuringTheDispatch,
                         testing::ValuesIn(dispatch_results), dispatch_label);

// --- reads --------------------------------------------------------------------

TEST_F(LoopPrevention, InitSendsOneQueryWhateverTheCacheHolds)
{
    // A read would send nothing in this state; init queries without looking at the cache.
    start_at(Cache::enabled);
    EXPECT_EQ(ops_.init(host_), 0);
    EXPECT_EQ(calls(), (std::vector<HostCall>{ipc_lookup(), dispatch(query)}));
}

TEST_F(LoopPrevention, InitWithoutIpcOnAFreshObjectLogsOnlyTheMissingEndpoint)
{
    // A new object is already unknown, so the failed query changes nothing and the error has no
    // change message after it.
    standin::set_ipc_present(false);
    EXPECT_EQ(ops_.init(host_), 0);
    EXPECT_EQ(calls(), (std::vector<HostCall>{ipc_lookup(), no_endpoint}));
}

TEST_F(LoopPrevention, EveryReadWhileUnknownQueriesAgain)
{
    // An outstanding query does not hold back the next one: each read sends its own for as long as
    // no answer has come.
    EXPECT_EQ(value(1), "0");
    EXPECT_EQ(value(1), "0");
    EXPECT_EQ(calls(), reads_of(Cache::unknown, 2));
}

TEST_F(LoopPrevention, AFailedReadStillYieldsATextAndQueriesAgainNextTime)
{
    // The rejected query leaves the cache unknown, as it was, so the log is the same as for two
    // reads whose queries were accepted.
    standin::set_dispatch_result(-7);
    EXPECT_EQ(value(1), "0");
    standin::set_dispatch_result(0);
    EXPECT_EQ(value(1), "0");
    EXPECT_EQ(calls(), reads_of(Cache::unknown, 2));
}

// Two queries outstanding: the newer one is answered first, the older one
// late; whatever is applied last wins.
struct LateAnswer {
    const char *label;
    void (*deliver)(const standin::Command &older);
    Cache result;
};

const LateAnswer late_answers[] = {
    {"reply line 0", [](const standin::Command &older) { standin::deliver_line(older, "0"); },
     Cache::disabled},
    {"failure", [](const standin::Command &older) { standin::deliver_failure(older); }, Cache::unknown},
};

TEST_F(LoopPrevention, TheLastAnswerAppliedWins)
{
    for (const auto &late : late_answers) {
        SCOPED_TRACE(late.label);
        // This sends the older query. The read after it sends the newer one, which it does only
        // because the cache is unknown at the start of each round.
        EXPECT_EQ(ops_.init(host_), 0);
        EXPECT_EQ(value(1), text_of(Cache::unknown));
        // A copy of the list, so the query that expect_cache() may add does not change which
        // commands the indexes below refer to.
        auto commands = standin::commands();
        // An ASSERT and not an EXPECT, because indexing size() - 2 in a shorter list would run out
        // of bounds.
        ASSERT_GE(commands.size(), 2u);
        // The newer query enables the cache first, so the older answer has a state to overwrite:
        // disabled for "0", unknown for the failure.
        standin::deliver_line(commands.back(), "1");
        late.deliver(commands[commands.size() - 2]);
        expect_cache(late.result);
        standin::deliver_failure(commands.back());  // back to unknown for the next case
    }
}

TEST_F(LoopPrevention, TheSameReplyTwiceLogsNoSecondChange)
{
    EXPECT_EQ(ops_.init(host_), 0);
    EXPECT_TRUE(reply("1").closed);
    // Leaves out the first reply, which did log a change, so the list below covers the repeated
    // one alone.
    mark();
    EXPECT_TRUE(reply("1").closed);
    EXPECT_EQ(calls(), (std::vector<HostCall>{getline_call(), received("1"), close_call()}));
}

TEST_F(LoopPrevention, AReplyAfterExitStillUpdatesTheCache)
{
    EXPECT_EQ(ops_.init(host_), 0);
    // exit does not cancel the outstanding query. The object given as its context has to outlive
    // exit, since the reply still writes to it.
    EXPECT_EQ(ops_.exit(host_), 0);
    reply("0");
    expect_cache(Cache::disabled);
}

// --- writes -------------------------------------------------------------------

struct Write {
    const char *label;
    const char *text;
    // Points to one of the command strings defined at the top of the file, so the same field says
    // whether the write is accepted and what it sends.
    const std::string *command;  // null: refused
};

// "1" disables and "2" enables, as in reads. "0" reads as unknown and can't be written. "01", "02"
// and "001" catch a numeric parse, and "12" a match on the first character alone.
const Write writes[] = {
    {"One", "1", &set_disabled},
    {"Two", "2", &set_enabled},
    {"Zero", "0", nullptr},
    {"Three", "3", nullptr},
    {"Empty", "", nullptr},
    {"Word", "enabled", nullptr},
    {"Null", nullptr, nullptr},
    {"TrailingBlank", "2 ", nullptr},
    {"Twelve", "12", nullptr},
    {"Newline", "1\n", nullptr},
    {"LeadingZeroOne", "01", nullptr},
    {"LeadingZeroTwo", "02", nullptr},
    {"TwoLeadingZeros", "001", nullptr},
};

void PrintTo(const Write &w, std::ostream *out)
{
    *out << w.label;
}

class WriteFromState : public LoopPrevention, public testing::WithParamInterface<std::tuple<Cache, Write>> {};

// A write sends the set command or is refused; either way the cache keeps
// its state until the daemon replies.
TEST_P(WriteFromState, SendsTheSetCommandOrRefuses)
{
    auto [from, w] = GetParam();
    start_at(from);

    int result = write(w.text);

    // The result reports only whether the command was accepted; the daemon has not answered yet.
    EXPECT_EQ(result, w.command != nullptr ? 0 : -1);
    const std::vector<HostCall> expected = w.command != nullptr
                                               ? std::vector<HostCall>{ipc_lookup(), dispatch(*w.command)}
                                               : std::vector<HostCall>{refused};
    EXPECT_EQ(calls(), expected);
    // Reads the old state back even after an accepted command, which shows that the write did not
    // set the cache ahead of the reply.
    expect_cache(from);
}

INSTANTIATE_TEST_SUITE_P(EveryState, WriteFromState,
                         testing::Combine(testing::ValuesIn(all_states), testing::ValuesIn(writes)),
                         state_and_label);

TEST_F(LoopPrevention, TheCacheFollowsTheReplyToAWrite)
{
    start_at(Cache::enabled);
    // Sends the disable command. The read still gives "2", and once the daemon's "0" arrives it
    // gives "1".
    EXPECT_EQ(write("1"), 0);
    EXPECT_EQ(value(1), "2") << "unchanged until the reply";
    reply("0");
    expect_cache(Cache::disabled);
}

TEST_F(LoopPrevention, AWriteSucceedsOnlyForADispatchResultOfZero)
{
    for (const auto &d : dispatch_results) {
        SCOPED_TRACE(d.dispatch);
        // Every round starts again from enabled, because a negative result in an earlier round
        // leaves the cache unknown.
        start_at(Cache::enabled);
        standin::set_dispatch_result(d.dispatch);
        EXPECT_EQ(write("1"), d.write_result);
        // Reset before expect_cache(), whose query after a negative result would otherwise be
        // rejected as well.
        standin::set_dispatch_result(0);
        EXPECT_EQ(calls(), with_change({ipc_lookup(), dispatch(set_disabled)}, Cache::enabled,
                                       d.moves_to_unknown ? Cache::unknown : Cache::enabled));
        expect_cache(d.moves_to_unknown ? Cache::unknown : Cache::enabled);
    }
}

TEST_F(LoopPrevention, AWriteWithoutIpcWhileEnabledLogsTheErrorThenTheChange)
{
    start_at(Cache::enabled);
    standin::set_ipc_present(false);
    // The write asks for the state the cache already holds, yet the missing endpoint still makes
    // it unknown. The error is logged first, then the change to "0".
    EXPECT_EQ(write("2"), -1);
    EXPECT_EQ(calls(), (std::vector<HostCall>{ipc_lookup(), no_endpoint, changed_to("0")}));
}

}  // namespace
