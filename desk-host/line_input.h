// Where a session's lines come from: standard input, with a prompt and line
// editing when it is a terminal and the build has them, plainly otherwise, so
// that a file or a pipe is read as a script.
#ifndef DESK_HOST_LINE_INPUT_H
#define DESK_HOST_LINE_INPUT_H

#include <string>

namespace desk {

// False in a build without a line-editing library (none is built for the target).
extern const bool line_editing_available;

class LineInput {
public:
    LineInput();
    LineInput(const LineInput &) = delete;
    LineInput &operator=(const LineInput &) = delete;

    // The next line without its line end; false at the end of the input.
    bool next(std::string &line);

private:
    const bool terminal_;
};

inline constexpr char session_prompt[] = "deskhost> ";

}  // namespace desk

#endif
