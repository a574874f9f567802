// libFuzzer target: the real module, loaded as the host loads it and called
// through its entry table, with the host stand-in answering as the input
// says. An input is a sequence of steps: entry calls with any id and any
// text, reply lines of any bytes, getline results and failures delivered at
// any time (also during a dispatch), dispatch results, a missing IPC handle,
// failing copies. After every step the record of the stand-in is held
// against what the module must have done; a difference aborts.
//
// Whatever the module must not read, it is handed as an address that faults
// when read: the host context of every entry (null, or in a page mapped
// with no access), the text of a write of another id than 1, the handle and
// text of a failure.
//
// The module object lives as long as the process, so each input first
// brings its cache to unknown through the failure callback and predicts
// from there on: every input means the same, whatever ran before it. Each
// input ends with the stand-in reset, so that it frees all it allocated:
// libFuzzer runs an input whose allocations do not balance again, and then
// searches the whole heap for a leak.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "expected.h"
#include "module_loader.h"
#include "standin.h"
#include "uimod.h"

namespace {

UIMod_Ops ops;

void require(bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "module_fuzzer: broken: %s\n", what);
    std::abort();
}

void print(const char *title, const std::vector<Message> &messages)
{
    std::fprintf(stderr, "%s:\n", title);
    for (const auto &message : messages)
        std::fprintf(stderr, "  %s %s(): %s\n", message.level == standin::Level::info ? "info" : "error",
                     message.function.c_str(), message.body.c_str());
}

void print(const char *title, const std::vector<std::string> &texts)
{
    std::fprintf(stderr, "%s:\n", title);
    for (const auto &text : texts)
        std::fprintf(stderr, "  \"%s\"\n", text.c_str());
}

using standin::contract::constant_hooks;
using standin::contract::empty_hooks;

// The id operations: which numbers each accepts and what it stores then.
struct IdEntry {
    int (*UIMod_Ops::*entry)(void *, uintptr_t, uint32_t *);
    bool (*accepts)(uintptr_t);
    uint32_t stores;
};
const IdEntry id_entries[] = {
    {&UIMod_Ops::getFirstId, [](uintptr_t argument) { return argument == 0; }, 1},
    {&UIMod_Ops::getNextId, [](uintptr_t id) { return id == 1; }, 2},
    {&UIMod_Ops::checkId, [](uintptr_t id) { return id <= 2; }, 1},
};

enum class Step {
    init,
    get_value,
    get_name,
    set_value,
    free_string,
    id_entry,
    constant_entry,
    empty_entry,
    answer,
    answer_during_dispatch,
    ipc_present,
    dispatch_result,
    failing_copies,
    pidfile_result,
    release_result,
    kMaxValue = release_result,
};

// An answer to a command, as the host delivers it.
struct Answer {
    enum class Kind { none, line, getline_result, getline_result_with_line, failure } kind = Kind::none;
    std::string line;
    int getline_result = 0;
    bool null_context = false;
};

// 0 stands for a null host context; any other number for an address in the
// page that faults when read.
void *host_context(uintptr_t number)
{
    return number == 0 ? nullptr : standin::unreadable(number);
}

class Run {
public:
    explicit Run(FuzzedDataProvider &input);
    void step();
    void finish();

private:
    uintptr_t any_number();
    int any_result();
    Answer any_answer();

    int after_dispatch(int result);
    void expect_copy(int result, char *copy, const char *text);
    void deliver(const standin::Command &command, const Answer &answer);
    void check_step();

    void get_value();
    void get_name();
    void set_value();
    void free_string();

    FuzzedDataProvider &in_;
    void *const host_;
    Expected expected_;
    std::vector<char *> held_;  // host strings handed out, not yet given back
    Answer during_dispatch_;
    bool ipc_present_ = true;
    int dispatch_result_ = 0;
    int copies_to_fail_ = 0;
    int pidfile_result_ = -1;
    int release_result_ = 0;
    std::vector<standin::Command> commands_;  // as the dispatch hook sees them
    size_t commands_checked_ = 0;
    size_t logs_seen_ = 0;
    int service_calls_seen_ = 0;
    standin::contract::Checker contract_;
};

Run::Run(FuzzedDataProvider &input) : in_(input), host_(host_context(input.ConsumeIntegral<uintptr_t>()))
{
    standin::reset();
    ops.init(host_);
    commands_ = standin::commands();
    standin::deliver_failure(commands_.front());
    commands_checked_ = commands_.size();
    standin::on_dispatch([this](const standin::Command &command) {
        commands_.push_back(command);
        deliver(command, std::exchange(during_dispatch_, {}));
    });
    logs_seen_ = standin::logs().size();
    service_calls_seen_ = standin::service_calls();
}

uintptr_t Run::any_number()
{
    return in_.ConsumeBool() ? in_.ConsumeIntegralInRange<uintptr_t>(0, 3) : in_.ConsumeIntegral<uintptr_t>();
}

int Run::any_result()
{
    return in_.ConsumeBool() ? in_.ConsumeIntegralInRange(-2, 2) : in_.ConsumeIntegral<int>();
}

Answer Run::any_answer()
{
    Answer answer;
    answer.null_context = in_.ConsumeIntegralInRange(0, 7) == 0;
    switch (in_.ConsumeIntegralInRange(0, 3)) {
    case 0:
        answer.kind = Answer::Kind::line;
        answer.line = in_.ConsumeRandomLengthString();
        break;
    case 1:
        answer.kind = Answer::Kind::getline_result;
        // 1 here is a host that claims a line and gives none.
        answer.getline_result = any_result();
        break;
    case 2:
        answer.kind = Answer::Kind::failure;
        break;
    default:
        // A getline that sets a line whatever it answers: a line only with 1.
        answer.kind = Answer::Kind::getline_result_with_line;
        answer.line = in_.ConsumeRandomLengthString();
        answer.getline_result = any_result();
        break;
    }
    return answer;
}

void Run::step()
{
    switch (in_.ConsumeEnum<Step>()) {
    case Step::init:
        expected_.command(query_command, ipc_present_);
        require(after_dispatch(ops.init(host_)) == 0, "init returns 0");
        break;
    case Step::get_value:
        get_value();
        break;
    case Step::get_name:
        get_name();
        break;
    case Step::set_value:
        set_value();
        break;
    case Step::free_string:
        free_string();
        break;
    case Step::id_entry: {
        const IdEntry &entry = id_entries[in_.ConsumeIntegralInRange<size_t>(0, std::size(id_entries) - 1)];
        const uintptr_t number = any_number();
        const uint32_t untouched = 0xa5a5a5a5;
        uint32_t out = untouched;
        const int calls = standin::service_calls();
        const int result = (ops.*entry.entry)(host_, number, &out);
        if (entry.accepts(number))
            require(result == 0 && out == entry.stores, "an id operation accepts its ids");
        else
            require(result == -1 && out == untouched, "an id operation refuses other ids untouched");
        require(standin::service_calls() == calls, "an id operation calls no host service");
        break;
    }
    case Step::constant_entry: {
        // exit first, then the hooks.
        const size_t which = in_.ConsumeIntegralInRange<size_t>(0, std::size(constant_hooks));
        const int calls = standin::service_calls();
        const int result = which == 0 ? ops.exit(host_) : (ops.*constant_hooks[which - 1].field)(host_);
        require(result == (which == 0 ? 0 : constant_hooks[which - 1].result),
                "a constant entry returns its constant");
        require(standin::service_calls() == calls, "a constant entry calls no host service");
        break;
    }
    case Step::empty_entry: {
        const int calls = standin::service_calls();
        (ops.*empty_hooks[in_.ConsumeIntegralInRange<size_t>(0, std::size(empty_hooks) - 1)].field)(host_);
        require(standin::service_calls() == calls, "an empty entry calls no host service");
        break;
    }
    case Step::answer: {
        const Answer answer = any_answer();
        // A copy: a callback that sent a command would grow commands_ under a reference.
        const standin::Command command =
            commands_[in_.ConsumeIntegralInRange<size_t>(0, commands_.size() - 1)];
        deliver(command, answer);
        break;
    }
    case Step::answer_during_dispatch:
        during_dispatch_ = any_answer();
        break;
    case Step::ipc_present:
        ipc_present_ = in_.ConsumeBool();
        standin::set_ipc_present(ipc_present_);
        break;
    case Step::dispatch_result:
        dispatch_result_ = any_result();
        standin::set_dispatch_result(dispatch_result_);
        break;
    case Step::failing_copies:
        copies_to_fail_ = in_.ConsumeIntegralInRange(0, 3);
        standin::fail_copies(copies_to_fail_);
        break;
    case Step::pidfile_result:
        pidfile_result_ = any_result();
        standin::set_pidfile_result(pidfile_result_);
        break;
    case Step::release_result:
        release_result_ = in_.ConsumeIntegral<int>();
        standin::set_release_result(release_result_);
        break;
    }
    check_step();
}

// Gives back every string still held, checks that none is left, and
// resets the stand-in, which frees the input's records.
void Run::finish()
{
    for (char *text : std::exchange(held_, {}))
        require(ops.freeString(host_, text) == release_result_, "freeString passes on the release's result");
    check_step();
    require(standin::live_strings() == 0, "every host string is given back");
    require(standin::commands(commands_.size()).empty(), "every command went through the dispatch");
    standin::reset();
}

// Passes on the result of an entry that sent a command: a refused dispatch
// leaves the cache unknown once the entry is done with it.
int Run::after_dispatch(int result)
{
    if (ipc_present_ && dispatch_result_ < 0)
        expected_.dispatch_refused();
    return result;
}

void Run::expect_copy(int result, char *copy, const char *text)
{
    if (copies_to_fail_ > 0) {
        --copies_to_fail_;
        require(result == -1 && copy == nullptr, "a failed copy yields -1 and null");
        return;
    }
    require(result == 0 && copy != nullptr, "a copy that succeeds yields 0 and the string");
    require(std::strcmp(copy, text) == 0, "a string handed out holds the text it must");
    held_.push_back(copy);
}

void Run::get_value()
{
    const uintptr_t id = any_number();
    char untouched = 0;
    char *text = &untouched;
    if (id == 1) {
        const bool queries = !expected_.cache_known();
        if (queries)
            expected_.command(query_command, ipc_present_);
        const int calls = standin::service_calls();
        int result = ops.getValue(host_, reinterpret_cast<void *>(id), &text);
        if (queries)
            result = after_dispatch(result);
        else
            require(standin::service_calls() == calls + 1,
                    "a read of a known cache asks the host for nothing but the copy");
        if (result == 0)
            require(std::strcmp(text, "0") == 0 || std::strcmp(text, "1") == 0 || std::strcmp(text, "2") == 0,
                    "a read of value id 1 yields \"0\", \"1\" or \"2\"");
        expect_copy(result, text, expected_.cache_text());
    } else if (id == 2) {
        const int result = ops.getValue(host_, reinterpret_cast<void *>(id), &text);
        expect_copy(result, text, pidfile_result_ == -1 ? "0" : "1");
    } else {
        const int calls = standin::service_calls();
        require(ops.getValue(host_, reinterpret_cast<void *>(id), &text) == -1 && text == &untouched,
                "a read of an unknown id fails untouched");
        require(standin::service_calls() == calls, "a read of an unknown id calls no host service");
    }
}

void Run::get_name()
{
    const uintptr_t id = any_number();
    char untouched = 0;
    char *name = &untouched;
    const int calls = standin::service_calls();
    const int result = ops.getName(host_, reinterpret_cast<void *>(id), &name);
    if (id == 1 || id == 2) {
        expect_copy(result, name, id == 1 ? "loop_prevention_state" : "capture_topology_trace_is_running");
    } else {
        require(result == -1 && name == &untouched, "the name of an unknown id fails untouched");
        require(standin::service_calls() == calls, "the name of an unknown id calls no host service");
    }
}

void Run::set_value()
{
    const uintptr_t id = any_number();
    const bool null_text = in_.ConsumeIntegralInRange(0, 7) == 0;
    const std::string given = in_.ConsumeRandomLengthString();
    std::vector<char> text(given.c_str(), given.c_str() + given.size() + 1);
    char *const argument = null_text ? nullptr : text.data();
    const int calls = standin::service_calls();

    if (id != 1) {
        // Its text is not read: one that faults when read.
        require(ops.setValue(host_, reinterpret_cast<void *>(id),
                             static_cast<char *>(standin::unreadable())) == -1,
                "a write of another id fails");
        require(standin::service_calls() == calls, "a write of another id calls no host service");
        return;
    }
    const char *command = nullptr;
    if (argument != nullptr && std::strcmp(argument, "1") == 0)
        command = set_disabled_command;
    else if (argument != nullptr && std::strcmp(argument, "2") == 0)
        command = set_enabled_command;
    if (command == nullptr) {
        // A refused write sends nothing: check_step() holds the commands to none.
        expected_.write_refused();
        require(ops.setValue(host_, reinterpret_cast<void *>(id), argument) == -1, "a refused write fails");
    } else {
        expected_.command(command, ipc_present_);
        const int result = after_dispatch(ops.setValue(host_, reinterpret_cast<void *>(id), argument));
        require(result == (ipc_present_ && dispatch_result_ == 0 ? 0 : -1),
                "a write succeeds exactly when its dispatch yields 0");
    }
    require(null_text || std::memcmp(text.data(), given.c_str(), text.size()) == 0,
            "a write leaves the host's text as it was");
}

void Run::free_string()
{
    char *text = nullptr;
    if (!held_.empty() && in_.ConsumeBool()) {
        const size_t index = in_.ConsumeIntegralInRange<size_t>(0, held_.size() - 1);
        text = held_[index];
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    require(ops.freeString(host_, text) == release_result_, "freeString passes on the release's result");
}

void Run::deliver(const standin::Command &command, const Answer &answer)
{
    void *const context = answer.null_context ? nullptr : command.context;
    standin::Delivery delivery{};
    switch (answer.kind) {
    case Answer::Kind::none:
        return;
    case Answer::Kind::line:
        delivery = standin::deliver_line(command, answer.line, context);
        if (context != nullptr) {
            require(delivery.getline_calls == 1 && delivery.closed && delivery.close_flags == 0,
                    "a reply line is read once and its socket closed with 0");
            expected_.reply_line(answer.line.c_str());
        }
        break;
    case Answer::Kind::getline_result:
    case Answer::Kind::getline_result_with_line: {
        standin::Command addressed = command;
        addressed.context = context;
        const bool with_line = answer.kind == Answer::Kind::getline_result_with_line;
        delivery = with_line ? standin::deliver_getline_result(addressed, answer.getline_result, answer.line)
                             : standin::deliver_getline_result(addressed, answer.getline_result);
        if (context == nullptr)
            break;
        if (with_line && answer.getline_result == 1) {
            require(delivery.getline_calls == 1 && delivery.closed && delivery.close_flags == 0,
                    "a reply line is read once and its socket closed with 0");
            expected_.reply_line(answer.line.c_str());
        } else {
            require(delivery.getline_calls == 1 && !delivery.closed,
                    "a getline that gives no line, or a result other than 1, leaves the socket open");
        }
        break;
    }
    case Answer::Kind::failure:
        standin::deliver_failure(command, context);
        if (context != nullptr)
            expected_.failure();
        return;
    }
    if (context == nullptr)
        require(delivery.getline_calls == 0 && !delivery.closed, "a null context leaves the socket alone");
}

void Run::check_step()
{
    StepRecord recorded{contract_.breaches(), {}, {}, standin::live_strings()};
    // A step that called no host service logged nothing.
    if (standin::service_calls() != service_calls_seen_) {
        service_calls_seen_ = standin::service_calls();
        for (const auto &entry : standin::logs(logs_seen_))
            recorded.messages.push_back(standin::contract::split(entry));
        logs_seen_ += recorded.messages.size();
    }
    for (; commands_checked_ < commands_.size(); ++commands_checked_)
        recorded.commands.push_back(commands_[commands_checked_].text);
    const StepRecord predicted{{},
                               expected_.take_messages(),
                               expected_.take_commands(),
                               static_cast<int>(held_.size())};

    const char *breach = step_breach(recorded, predicted);
    if (breach == nullptr)
        return;
    for (const auto &text : recorded.breaches)
        std::fprintf(stderr, "breach: %s\n", text.c_str());
    print("logged", recorded.messages);
    print("expected", predicted.messages);
    print("sent", recorded.commands);
    print("expected", predicted.commands);
    require(false, breach);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::string error;
    if (module_loader::load(MESH_PLUGIN_PATH, ops, error) == nullptr) {
        std::fprintf(stderr, "module_fuzzer: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    Run run(input);
    while (input.remaining_bytes() > 0)
        run.step();
    run.finish();
    return 0;
}
