// Session lines read as they come: this build has no line editing.
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "interrupt.h"
#include "line_input.h"

namespace desk {

const bool line_editing_available = false;

LineInput::LineInput() : terminal_(isatty(STDIN_FILENO) == 1)
{
    if (!terminal_)
        return;
    catch_interrupts();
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
    if (std::getline(std::cin, line))
        return true;
    // Ctrl-C cancels the line; Ctrl-D ends the session on a line of its own.
    bool cancelled = terminal_ && take_interrupt();
    if (terminal_)
        std::fputc('\n', stdout);
    if (!cancelled)
        return false;
    std::cin.clear();
    std::clearerr(stdin);
    line.clear();
    return true;
}

}  // namespace desk
