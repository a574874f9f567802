/*
 * Turns the words of a request and the texts of its arguments into typed values, without carrying
 * out anything. One constant table drives the parsing, the usage texts and the list of names in
 * the unknown-request error, so a request's spelling, argument counts and allowed sources are
 * defined once. parse_request() checks only how many arguments there are; their content is left to
 * the other parsers. Each parser returns nothing on failure, and parse_id() and
 * parse_milliseconds() leave the wording of the error to their caller.
 */
#include "request.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "printable.h"

namespace desk {

namespace {

struct Grammar {
    const char *name;
    Request::Kind kind;
    size_t least, most;  // arguments
    const char *form;
    bool command_line, session;  // where it may be given
};

// Each Request::Kind needs a row, because request_name() dereferences what its search finds
// without testing for the end of the table.
constexpr Grammar grammar[] = {
    {"walk", Request::walk, 0, 0, "walk", true, true},
    {"get", Request::get, 1, 1, "get NAME|ID", true, true},
    {"set", Request::set, 2, 2, "set NAME|ID VALUE", true, true},
    {"table", Request::table, 0, 0, "table", true, true},
    {"inspect", Request::inspect, 0, 1, "inspect [FILE]", true, false},
    {"session", Request::session, 0, 0, "session", true, false},
    {"mode", Request::mode, 1, 1, "mode MODES", false, true},
    {"wait", Request::wait, 0, 1, "wait [MS]", false, true},
    {"quit", Request::quit, 0, 0, "quit", false, true},
};

bool given_at(const Grammar &request, Source source)
{
    return source == Source::command_line ? request.command_line : request.session;
}

std::string known_requests(Source source)
{
    std::string list;
    for (const Grammar &request : grammar) {
        if (given_at(request, source))
            list += (list.empty() ? "" : ", ") + std::string(request.name);
    }
    return list;
}

}  // namespace

const char *request_name(Request::Kind kind)
{
    const auto *found = std::find_if(std::begin(grammar), std::end(grammar),
                                     [&](const Grammar &request) { return request.kind == kind; });
    return found->name;
}

std::optional<Request> parse_request(const std::vector<std::string> &words, Source source, std::string &error)
{
    if (words.empty()) {
        error = "no request given; see deskhost --help";
        return std::nullopt;
    }
    for (const Grammar &request : grammar) {
        // A request that exists but may not be given here is passed over like an unknown one:
        // "quit" on the command line ends in the unknown-request error, whose list leaves it out.
        if (words[0] != request.name || !given_at(request, source))
            continue;
        // Cannot wrap below zero, since an empty list of words has already returned.
        size_t arguments = words.size() - 1;
        if (arguments < request.least || arguments > request.most) {
            error = std::string("usage: ") + (source == Source::command_line ? "deskhost [options] " : "") +
                    request.form;
            return std::nullopt;
        }
        return Request{request.kind, {words.begin() + 1, words.end()}};
    }
    error = "unknown request '" + printable(words[0]) + "' (" + known_requests(source) + ")";
    return std::nullopt;
}

std::optional<CommandModes> parse_modes(std::string_view list, std::string &error)
{
    using mesh_daemon::Behaviour;
    static const struct {
        const char *name;
        CommandMode mode;
    } known[] = {
        {"flag", {CommandMode::to_daemon, Behaviour::keep_flag}},
        {"0", {CommandMode::to_daemon, Behaviour::answer_0}},
        {"1", {CommandMode::to_daemon, Behaviour::answer_1}},
        {"garbage", {CommandMode::to_daemon, Behaviour::answer_garbage}},
        {"silent", {CommandMode::to_daemon, Behaviour::silent}},
        {"fail", {CommandMode::to_daemon, Behaviour::fail}},
        {"down", {CommandMode::daemon_down, Behaviour::keep_flag}},
        {"noipc", {CommandMode::no_handle, Behaviour::keep_flag}},
    };
    CommandModes modes;
    for (;;) {
        // Without a comma, find() gives npos and substr() takes all that is left. "1,fail" yields
        // "1", then "fail"; an empty piece, as in "1,", matches no name and fails the whole list,
        // so a returned list holds at least one mode.
        size_t comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        const auto *found = std::find_if(std::begin(known), std::end(known),
                                         [&](const auto &mode) { return name == mode.name; });
        if (found == std::end(known)) {
            error = "unknown daemon mode '" + printable(name) +
                    "' (flag, 0, 1, garbage, silent, fail, down, noipc)";
            return std::nullopt;
        }
        modes.push_back(found->mode);
        if (comma == std::string_view::npos)
            return modes;
        list.remove_prefix(comma + 1);
    }
}

std::optional<uint64_t> parse_id(std::string_view text)
{
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    uint64_t id = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), id, base);
    // from_chars stops at the first character that is no digit, so "12ab" is refused by the end
    // test, and a bare "0x" by the empty one. An overflow still consumes all the digits and
    // passes.
    if (text.empty() || end != text.data() + text.size() || failure == std::errc::invalid_argument)
        return std::nullopt;
    // Too large for any id: still a number, so it names no value.
    return failure == std::errc() ? id : UINT64_MAX;
}

std::optional<int> parse_milliseconds(std::string_view text)
{
    int ms = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), ms);
    // The int parse accepts a minus sign, so the lower bound is what refuses "-5"; "10s" fails the
    // end test.
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() || ms < 1 || ms > 60000)
        return std::nullopt;
    return ms;
}

}  // namespace desk
