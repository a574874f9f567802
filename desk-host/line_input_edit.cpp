// Session lines with libedit's line editing and history on a terminal.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <editline/readline.h>

#include "interrupt.h"
#include "line_input.h"

namespace desk {

const bool line_editing_available = true;

LineInput::LineInput() : terminal_(isatty(STDIN_FILENO) == 1)
{
    if (!terminal_)
        return;
    using_history();
    catch_interrupts();
}

bool LineInput::next(std::string &line)
{
    if (!terminal_)
        return static_cast<bool>(std::getline(std::cin, line));
    char *edited = readline(session_prompt);
    if (edited == nullptr) {
        // Ctrl-C cancels the line; Ctrl-D ends the session on a line of its own.
        std::fputc('\n', stdout);
        if (!take_interrupt())
            return false;
        line.clear();
        return true;
    }
    line = edited;
    std::free(edited);
    if (!line.empty())
        add_history(line.c_str());
    return true;
}

}  // namespace desk
