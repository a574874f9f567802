#include "contract.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>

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
const char *const commands[] = {query_command, set_disabled_command, set_enabled_command};
const char *const value_names[] = {"loop_prevention_state", "capture_topology_trace_is_running"};
const char *const value_texts[] = {"0", "1", "2"};

template <size_t N>
bool is_one_of(const std::string &text, const char *const (&texts)[N])
{
    return std::find(std::begin(texts), std::end(texts), text) != std::end(texts);
}

std::string prefix_of(const LogEntry &entry)
{
    return "[" + entry.file + ":" + std::to_string(entry.line) + "] " + entry.function + "(): ";
}

const std::vector<std::string> &source_lines()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> read;
        std::ifstream file(MESH_PLUGIN_SOURCE);
        for (std::string text; std::getline(file, text);)
            read.push_back(text);
        return read;
    }();
    return lines;
}

// Where the parenthesis of a call of one of `callees` opens on a line of
// code (a macro definition names no call); npos if none does.
size_t call_opening(const std::string &text, const std::vector<std::string> &callees)
{
    const size_t code = text.find_first_not_of(" \t");
    if (code == std::string::npos || text[code] == '#')
        return std::string::npos;
    for (const auto &callee : callees) {
        const size_t at = text.find(callee + "(");
        if (at != std::string::npos)
            return at + callee.size();
    }
    return std::string::npos;
}

// A call in the module's source: the line it opens on (0-based) and its
// argument list, parentheses included.
struct SourceCall {
    size_t first;
    std::string arguments;
};

// The call of one of `callees` that source line `line` (1-based) belongs to:
// the line that opens it, or a later one that its parentheses reach, since
// a call may span several lines. None if the line is in no such call.
std::optional<SourceCall> call_at(int line, const std::vector<std::string> &callees)
{
    const auto &lines = source_lines();
    if (line < 1 || static_cast<size_t>(line) > lines.size())
        return std::nullopt;
    const size_t tagged = static_cast<size_t>(line) - 1;
    for (size_t first = tagged + 1; first-- > 0;) {
        const size_t opening = call_opening(lines[first], callees);
        if (opening == std::string::npos)
            continue;
        std::string arguments;
        int depth = 0;
        for (size_t n = first; n < lines.size(); ++n) {
            for (size_t i = n == first ? opening : 0; i < lines[n].size(); ++i) {
                arguments += lines[n][i];
                if (lines[n][i] == '(')
                    ++depth;
                else if (lines[n][i] == ')' && --depth == 0)
                    return n < tagged ? std::nullopt : std::optional<SourceCall>({first, arguments});
            }
            arguments += '\n';
        }
        return std::nullopt;
    }
    return std::nullopt;
}

bool is_identifier_character(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Whether the function whose body holds source line `line` (0-based) is
// `function`: the nearest definition above it, a line of code that opens at
// the margin with a parenthesis in it, names it.
bool defined_in(size_t line, const std::string &function)
{
    const auto &lines = source_lines();
    for (size_t n = line + 1; n-- > 0;) {
        const std::string &text = lines[n];
        if (text.empty() || std::string(" \t{}/#").find(text[0]) != std::string::npos ||
            text.find('(') == std::string::npos)
            continue;
        for (size_t at = text.find(function + "("); at != std::string::npos;
             at = text.find(function + "(", at + 1))
            if (at == 0 || !is_identifier_character(text[at - 1]))
                return true;
        return false;
    }
    return false;
}

// A text as a string literal of the source spells it.
std::string literal(const std::string &text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The records from `seen` on; `seen` moves past them.
template <typename T>
std::vector<T> since(std::vector<T> all, size_t &seen)
{
    std::vector<T> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end());
    seen = all.size();
    return fresh;
}

void check_log(const LogEntry &entry, std::vector<std::string> &breaches)
{
    const std::string where = "log line \"" + entry.text + "\": ";
    if (entry.context != 0)
        breaches.push_back(where + "context is not 0");
    if (entry.file != source_path)
        breaches.push_back(where + "tagged with file " + entry.file);
    if (!is_one_of(entry.format, formats))
        breaches.push_back(where + "format is not one of the module's: " + entry.format);
    else if (const auto statement = call_at(entry.line, {"MESH_LOG", "MESH_LOG_TEXT"}); !statement)
        breaches.push_back(where + "tagged with line " + std::to_string(entry.line) +
                           ", not a logging statement");
    else if (statement->arguments.find(literal(entry.format.substr(sizeof log_prefix - 1))) ==
             std::string::npos)
        breaches.push_back(where + "tagged with line " + std::to_string(entry.line) +
                           ", the statement of another message");
    else if (!defined_in(statement->first, entry.function))
        breaches.push_back(where + "tagged with function " + entry.function +
                           ", not the one its statement is in");
    if (entry.text.rfind(prefix_of(entry), 0) != 0)
        breaches.push_back(where + "does not open with its tags");
}

void check_command(const Command &command, const void *module_object, std::vector<std::string> &breaches)
{
    const std::string where = "command \"" + command.text + "\": ";
    if (!is_one_of(command.text, commands))
        breaches.push_back(where + "not one of the three command texts");
    if (command.ipc != ipc_handle())
        breaches.push_back(where + "not sent through the host's handle");
    if (command.endpoint != endpoint)
        breaches.push_back(where + "sent to " + command.endpoint);
    if (command.reserved_a != 0 || command.reserved_b != 0 || command.reserved_c != 0)
        breaches.push_back(where + "reserved arguments are not 0");
    if (command.failed == nullptr || command.data_ready == nullptr)
        breaches.push_back(where + "a callback is missing");
    if (command.context == nullptr || command.context != module_object)
        breaches.push_back(where + "context is not the one module object");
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
    const auto tagged = call_at(call.line, {callee});
    if (call.file != source_path || !tagged || !defined_in(tagged->first, operation))
        breaches.push_back(std::string(callee) + " tagged " + call.file + ":" + std::to_string(call.line) +
                           ", not its call in " + operation);
}

void check_copy(const SlabCall &copy, std::vector<std::string> &breaches)
{
    const char *operation = operation_copying(copy.text);
    if (operation == nullptr)
        breaches.push_back("slab_dstrdup of \"" + copy.text + "\", which no operation hands out");
    else
        check_tag(copy, "slab_dstrdup", operation, breaches);
}

}  // namespace

Message split(const LogEntry &entry)
{
    const std::string prefix = prefix_of(entry);
    const size_t body = entry.text.rfind(prefix, 0) == 0 ? prefix.size() : 0;
    return {entry.level, entry.function, entry.text.substr(body)};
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
    std::vector<std::string> found = since(faults(), faults_);
    for (const auto &entry : since(logs(), logs_))
        check_log(entry, found);
    for (const auto &command : since(standin::commands(), commands_)) {
        if (module_object_ == nullptr)
            module_object_ = command.context;
        check_command(command, module_object_, found);
    }
    for (const auto &copy : since(copies(), copies_))
        check_copy(copy, found);
    for (const auto &release : since(releases(), releases_))
        check_tag(release, "slab_cbcontext_free", "freeString", found);
    return found;
}

}  // namespace standin::contract
