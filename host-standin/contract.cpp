#include "contract.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <mutex>
#include <string_view>
#include <tuple>

#include "source_index.h"

namespace standin::contract {

namespace {

constexpr char source_path[] = "src/pelnor-plugin/mesh_plugin";
constexpr char endpoint[] = "meshd";

#define LOG_PREFIX "[%s:%d] %s(): "
constexpr char log_prefix[] = LOG_PREFIX;
const char *const formats[] = {
    LOG_PREFIX "Cached loop prevention state changed to %s",    LOG_PREFIX "Pelnor IPC endpoint is not set",
    LOG_PREFIX "LoopPreventionState::UNKNOWN is not allowed",   LOG_PREFIX "Received line \"%s\"",
    LOG_PREFIX "Received unknown loop prevention state \"%s\"",
};
#undef LOG_PREFIX
const char *const command_texts[] = {query_command, set_disabled_command, set_enabled_command};
const char *const value_names[] = {"loop_prevention_state", "capture_topology_trace_is_running"};
const char *const value_texts[] = {"0", "1", "2"};

constexpr char copy_callee[] = "slab_dstrdup";
constexpr char release_callee[] = "slab_cbcontext_free";
constexpr char release_operation[] = "freeString";

template <size_t N>
bool is_one_of(const std::string &text, const char *const (&texts)[N])
{
    return std::find(std::begin(texts), std::end(texts), text) != std::end(texts);
}

// The tags that passed so far, each as what it names (a message's format,
// the operation of a copy or a release), its line and the function it
// gives. A tag's verdict depends on nothing but the tag and the module's
// source, so each is worked out once a process.
class PassedTags {
public:
    bool contains(std::string_view what, int line, std::string_view function)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::find_if(passed_.begin(), passed_.end(), [&](const auto &tag) {
                   return std::get<1>(tag) == line && std::get<0>(tag) == what &&
                          std::get<2>(tag) == function;
               }) != passed_.end();
    }
    void add(std::string_view what, int line, std::string_view function)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        passed_.emplace_back(what, line, function);
    }

private:
    std::mutex mutex_;
    std::vector<std::tuple<std::string, int, std::string>> passed_;
};

PassedTags &passed_tags()
{
    static auto *const tags = new PassedTags;
    return *tags;
}

// How long the "[file:line] function(): " that opens a log line's text is,
// as its tag arguments spell it; 0 if the text does not open with it.
size_t tags_length(const LogEntry &entry)
{
    char number[16];
    const auto written = std::to_chars(number, number + sizeof number, entry.line).ptr;
    const std::string_view parts[] = {
        "[", entry.file, ":", {number, static_cast<size_t>(written - number)}, "] ", entry.function, "(): "};
    const std::string_view text = entry.text;
    size_t length = 0;
    for (const std::string_view part : parts) {
        if (text.substr(length, part.size()) != part)
            return 0;
        length += part.size();
    }
    return length;
}

// Why `function` is not the function that holds `call`; empty if it is.
std::string in_another_function(const source::Call &call, std::string_view function)
{
    if (call.function == function)
        return {};
    return module_source().where(call.first_line) + " is " +
           (call.function.empty() ? "outside any function" : "in " + call.function + "()");
}

// Why a log line's tags do not name its message's logging statement and
// the function that statement is in; empty if they do.
std::string log_tag_breach(const LogEntry &entry, std::string_view message)
{
    const auto statement = module_source().call_at(entry.line, {"MESH_LOG", "MESH_LOG_TEXT"});
    const auto line = [&] { return "tagged with line " + std::to_string(entry.line); };
    if (statement.call == nullptr)
        return line() + ", not a logging statement: " + statement.why;
    const auto &literals = statement.call->literals;
    if (std::find(literals.begin(), literals.end(), message) == literals.end())
        return line() +
               ", the statement of another message: " + module_source().where(statement.call->first_line);
    if (std::string why = in_another_function(*statement.call, entry.function); !why.empty())
        return "tagged with function " + entry.function + ", not the one its statement is in: " + why;
    return {};
}

void check_log(const LogEntry &entry, std::vector<std::string> &breaches)
{
    const auto breach = [&](const std::string &why) {
        breaches.push_back("log line \"" + entry.text + "\": " + why);
    };
    if (entry.context != 0)
        breach("context is not 0");
    if (entry.file != source_path)
        breach("tagged with file " + entry.file);
    const auto format = std::find(std::begin(formats), std::end(formats), entry.format);
    if (format == std::end(formats)) {
        breach("format is not one of the module's: " + entry.format);
    } else if (!passed_tags().contains(*format, entry.line, entry.function)) {
        const std::string_view message = *format + sizeof log_prefix - 1;
        if (const std::string why = log_tag_breach(entry, message); !why.empty())
            breach(why);
        else
            passed_tags().add(*format, entry.line, entry.function);
    }
    if (tags_length(entry) == 0)
        breach("does not open with its tags");
}

void check_command(const Command &command, const void *module_object, std::vector<std::string> &breaches)
{
    const auto breach = [&](const std::string &why) {
        breaches.push_back("command \"" + command.text + "\": " + why);
    };
    if (!is_one_of(command.text, command_texts))
        breach("not one of the three command texts");
    if (command.ipc != ipc_handle())
        breach("not sent through the host's handle");
    if (command.endpoint != endpoint)
        breach("sent to " + command.endpoint);
    if (command.reserved_a != 0 || command.reserved_b != 0 || command.reserved_c != 0)
        breach("reserved arguments are not 0");
    if (command.failed == nullptr || command.data_ready == nullptr)
        breach("a callback is missing");
    if (command.context == nullptr || command.context != module_object)
        breach("context is not the one module object");
}

// The operation whose result a host copy of `text` is: the names are
// getName's, the value texts getValue's; null for a text neither hands out.
const char *operation_copying(const std::string &text)
{
    if (is_one_of(text, value_names))
        return "getName";
    if (is_one_of(text, value_texts))
        return "getValue";
    return nullptr;
}

// A copy or release must be tagged with the line of the one call of
// `callee` in `operation`.
void check_tag(const SlabCall &call, const char *callee, const char *operation,
               std::vector<std::string> &breaches)
{
    const bool in_file = call.file == source_path;
    if (in_file && passed_tags().contains(callee, call.line, operation))
        return;
    std::string why;
    if (!in_file) {
        why = "another file";
    } else if (const auto tagged = module_source().call_at(call.line, {callee}); tagged.call == nullptr) {
        why = tagged.why;
    } else {
        why = in_another_function(*tagged.call, operation);
    }
    if (why.empty()) {
        passed_tags().add(callee, call.line, operation);
        return;
    }
    breaches.push_back(std::string(callee) + " tagged " + call.file + ":" + std::to_string(call.line) +
                       ", not its call in " + operation + ": " + why);
}

void check_copy(const SlabCall &copy, std::vector<std::string> &breaches)
{
    const char *operation = operation_copying(copy.text);
    if (operation == nullptr)
        breaches.push_back("slab_dstrdup of \"" + copy.text + "\", which no operation hands out");
    else
        check_tag(copy, copy_callee, operation, breaches);
}

// The records of one kind from `seen` on; `seen` moves past them.
template <typename T>
std::vector<T> read_on(std::vector<T> (*records)(size_t), size_t &seen)
{
    std::vector<T> fresh = records(seen);
    seen += fresh.size();
    return fresh;
}

}  // namespace

// Never destroyed, as the stand-in's state: read once a process.
const source::Index &module_source()
{
    static const auto *const index = new source::Index(source::Index::read(MESH_PLUGIN_SOURCE));
    return *index;
}

Message split(const LogEntry &entry)
{
    return {entry.level, entry.function, entry.text.substr(tags_length(entry))};
}

const ConstantHook constant_hooks[8] = {
    {"hookA", 9, &UIMod_Ops::hookA, -1},  {"hookB", 10, &UIMod_Ops::hookB, -1},
    {"hookC", 11, &UIMod_Ops::hookC, -1}, {"hookE", 15, &UIMod_Ops::hookE, 0},
    {"hookF", 16, &UIMod_Ops::hookF, -2}, {"hookG", 17, &UIMod_Ops::hookG, -2},
    {"hookH", 18, &UIMod_Ops::hookH, 0},  {"hookI", 19, &UIMod_Ops::hookI, 0},
};

const EmptyHook empty_hooks[3] = {
    {"hookD", 12, &UIMod_Ops::hookD},
    {"hookJ", 20, &UIMod_Ops::hookJ},
    {"hookK", 21, &UIMod_Ops::hookK},
};

std::vector<std::string> Checker::breaches()
{
    // Only host functions record anything: with no call since, nothing is new.
    if (service_calls() == service_calls_)
        return {};
    service_calls_ = service_calls();
    std::vector<std::string> found = read_on(faults, faults_);
    for (const auto &entry : read_on(logs, logs_))
        check_log(entry, found);
    for (const auto &command : read_on(standin::commands, commands_)) {
        if (module_object_ == nullptr)
            module_object_ = command.context;
        check_command(command, module_object_, found);
    }
    for (const auto &copy : read_on(copies, copies_))
        check_copy(copy, found);
    for (const auto &release : read_on(releases, releases_))
        check_tag(release, release_callee, release_operation, found);
    return found;
}

}  // namespace standin::contract
