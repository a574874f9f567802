#include "contract.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "statement_lines.h"

namespace standin::contract {

namespace {

constexpr char source_path[] = "src/pelnor-plugin/mesh_plugin";
constexpr char endpoint[] = "meshd";

constexpr char log_prefix[] = "[%s:%d] %s(): ";
constexpr char logging_callee[] = "MESH_LOG";

// What the module logs, and the function that logs it.
struct Logged {
    const char *message;  // the format after its prefix
    const char *function;
};
const Logged logged[] = {
    {"Cached loop prevention state changed to %s", "set_loop_prevention_state"},
    {"Pelnor IPC endpoint is not set", "zicmd_execute_command"},
    {"LoopPreventionState::UNKNOWN is not allowed", "zicmd_set_loop_prevention_state"},
    {"Received line \"%s\"", "zicmd_loop_prevention_state_data_ready"},
    {"Received unknown loop prevention state \"%s\"", "zicmd_loop_prevention_state_data_ready"},
};

const char *const command_texts[] = {query_command, set_disabled_command, set_enabled_command};
const char *const value_names[] = {"loop_prevention_state", "capture_topology_trace_is_running"};
const char *const value_texts[] = {"0", "1", "2"};

constexpr char copy_callee[] = "slab_dstrdup";
constexpr char release_callee[] = "slab_cbcontext_free";

// The module's one call of `callee` in `operation`, whose statement is the
// only one that opens with `lead` and the call.
struct HostStringCall {
    const char *operation;
    const char *callee;
    const char *lead;
};
const HostStringCall host_string_calls[] = {
    {"getName", copy_callee, "*name = "},
    {"getValue", copy_callee, "*text = "},
    {"freeString", release_callee, "return "},
};
const HostStringCall &name_copy = host_string_calls[0];
const HostStringCall &value_copy = host_string_calls[1];
const HostStringCall &release_call = host_string_calls[2];

template <size_t N>
bool is_one_of(const std::string &text, const char *const (&texts)[N])
{
    return std::find(std::begin(texts), std::end(texts), text) != std::end(texts);
}

// A text as the source spells it in a string literal.
std::string literal(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Where the statements of the tables stand in the module's source, found
// once a process; never destroyed, as the stand-in's state.
struct Statements {
    source::StatementLines log_statements[std::size(logged)];
    source::StatementLines host_string_statements[std::size(host_string_calls)];
};

const Statements &statements()
{
    static const Statements *const found = [] {
        auto *read = new Statements;
        std::ifstream file(MESH_PLUGIN_SOURCE);
        std::ostringstream text;
        text << file.rdbuf();
        const std::string source = text.str();
        for (size_t row = 0; row < std::size(logged); ++row)
            read->log_statements[row] = source::find_statement(source, literal(logged[row].message),
                                                               logging_callee);
        for (size_t row = 0; row < std::size(host_string_calls); ++row) {
            const HostStringCall &call = host_string_calls[row];
            read->host_string_statements[row] = source::find_statement(
                source, std::string(call.lead) + call.callee + "(", call.callee);
        }
        return read;
    }();
    return *found;
}

// Why a tag's `line` is not one of `statement`'s; empty if it is.
std::string off_the_statement(int line, const source::StatementLines &statement)
{
    if (!statement.error.empty())
        return std::string("the module's source ") + MESH_PLUGIN_SOURCE + ": " + statement.error;
    if (line >= statement.first && line <= statement.last)
        return {};
    std::string lines = std::to_string(statement.first);
    if (statement.last != statement.first)
        lines.append("-").append(std::to_string(statement.last));
    return std::string(MESH_PLUGIN_SOURCE) + ":" + lines + " (" + statement.opening + ")";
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

// The row of the message whose format a log line gives; null for none.
const Logged *logged_with(const std::string &format)
{
    const std::string_view prefix = log_prefix;
    if (format.compare(0, prefix.size(), prefix) != 0)
        return nullptr;
    const std::string_view message = std::string_view(format).substr(prefix.size());
    const auto row = std::find_if(std::begin(logged), std::end(logged),
                                  [&](const Logged &candidate) { return message == candidate.message; });
    return row == std::end(logged) ? nullptr : row;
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
    const Logged *message = logged_with(entry.format);
    if (message == nullptr) {
        breach("format is not one of the module's: " + entry.format);
    } else {
        const auto &statement = statements().log_statements[message - logged];
        if (const std::string why = off_the_statement(entry.line, statement); !why.empty())
            breach("tagged with line " + std::to_string(entry.line) + ", not its statement's: " + why);
        if (entry.function != message->function)
            breach("tagged with function " + entry.function + ", not " + message->function +
                   ", which logs it");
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

// A copy or release must be tagged with a line of `call`'s statement.
void check_tag(const SlabCall &tagged, const HostStringCall &call, std::vector<std::string> &breaches)
{
    const bool in_file = tagged.file == source_path;
    const auto &statement = statements().host_string_statements[&call - host_string_calls];
    const std::string why = in_file ? off_the_statement(tagged.line, statement) : "another file";
    if (!why.empty())
        breaches.push_back(std::string(call.callee) + " tagged " + tagged.file + ":" +
                           std::to_string(tagged.line) + ", not its call in " + call.operation + ": " + why);
}

// A host copy of a name is getName's, of a value text getValue's.
void check_copy(const SlabCall &copy, std::vector<std::string> &breaches)
{
    if (is_one_of(copy.text, value_names))
        check_tag(copy, name_copy, breaches);
    else if (is_one_of(copy.text, value_texts))
        check_tag(copy, value_copy, breaches);
    else
        breaches.push_back("slab_dstrdup of \"" + copy.text + "\", which no operation hands out");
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
        check_tag(release, release_call, found);
    return found;
}

}  // namespace standin::contract
