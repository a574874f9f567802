// The requests deskhost serves, in one grammar for the command line and for
// the lines of a session, and the parsers of their arguments.
#ifndef DESK_HOST_REQUEST_H
#define DESK_HOST_REQUEST_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc.h"

namespace desk {

struct Request {
    enum Kind { walk, get, set, table, inspect, session, mode, wait, quit } kind;
    std::vector<std::string> arguments;
};

// Where a request is given: some are for the command line or for a session only.
enum class Source { command_line, session };

// The word that names the request, such as "walk".
const char *request_name(Request::Kind kind);

// `words` is the request and its arguments. On failure, `error` says why.
std::optional<Request> parse_request(const std::vector<std::string> &words, Source source,
                                     std::string &error);

// "1,fail": the modes of -d and of a session's mode request.
std::optional<CommandModes> parse_modes(std::string_view list, std::string &error);

// A value id, in decimal or as 0x and hexadecimal digits; nothing when the
// text is neither (it may then be a name).
std::optional<uint64_t> parse_id(std::string_view text);

// Milliseconds from 1 to 60000.
std::optional<int> parse_milliseconds(std::string_view text);

}  // namespace desk

#endif
