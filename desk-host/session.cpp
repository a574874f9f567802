/*
 * Reads requests line by line and hands each to the code that carries it out: serve() for those on
 * the module, steer() for mode and wait, while quit leaves the loop. A line that cannot be
 * understood is reported and the session goes on. The status only ever rises, so a later success
 * does not hide an earlier failure.
 */
#include "session.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ipc.h"
#include "line_input.h"
#include "output.h"
#include "printable.h"
#include "report.h"
#include "request.h"
#include "serve.h"

namespace desk {

namespace {

std::vector<std::string> words_of(const std::string &line)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// A session's own requests, mode and wait. Returns what is wrong with the
// request, or "".
std::string steer(const Request &request)
{
    std::string error;
    if (request.kind == Request::mode) {
        // On a bad list nothing is set, so the modes in force stay, and the filled error makes the
        // caller report the line.
        if (std::optional<CommandModes> modes = parse_modes(request.arguments[0], error))
            set_modes(*modes);
    } else if (request.arguments.empty()) {
        run_until_idle();
    } else if (std::optional<int> ms = parse_milliseconds(request.arguments[0])) {
        run_for(*ms);
    } else {
        error = "bad wait '" + printable(request.arguments[0]) + "' (1 to 60000 ms)";
    }
    return error;
}

}  // namespace

int run_session(Module &module, Format format)
{
    LineInput input;
    int status = 0;
    std::string line;
    // Skipped lines pass through the increment too, so the number reported is the line's position
    // in the input.
    for (int number = 1; input.next(line); ++number) {
        // A file written with CR LF line ends reads as one written with LF.
        if (line.ends_with('\r'))
            line.pop_back();
        std::vector<std::string> words = words_of(line);
        if (words.empty() || words[0].starts_with('#'))
            continue;
        std::string error;
        std::optional<Request> request;
        // A NUL would cut the texts the module and the messages are given.
        if (has_control_byte(line))
            error = "a control byte in '" + printable(line) + "'; the line is not served";
        else
            request = parse_request(words, Source::session, error);
        if (request && request->kind == Request::quit)
            break;
        if (request && request->kind != Request::mode && request->kind != Request::wait) {
            status = std::max(status, serve(module, *request, format));
            continue;
        }
        if (request)
            error = steer(*request);
        // parse_request() fills the error whenever it returns nothing, so an empty error here
        // means that steer() succeeded.
        if (!error.empty()) {
            report("line %d: %s", number, error.c_str());
            RequestOutput out(format, "");
            out.note("line", number);
            out.note("error", error);
            out.finish(false);
            status = std::max(status, 2);
        }
    }
    return status;
}

}  // namespace desk
