// Session lines read as they come: this build has no line editing.
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "line_input.h"

namespace desk {

const bool line_editing_available = false;

LineInput::LineInput() : terminal_(isatty(STDIN_FILENO) == 1)
{
    if (terminal_)
        std::fputs("deskhost: no line editing in this build (no line-editing library for the target); "
                   "lines are read as typed\n",
                   stderr);
}

bool LineInput::next(std::string &line)
{
    if (terminal_) {
        std::fputs(session_prompt, stdout);
        std::fflush(stdout);
    }
    return static_cast<bool>(std::getline(std::cin, line));
}

}  // namespace desk
