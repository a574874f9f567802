// Session lines with libedit's line editing and history on a terminal.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <editline/readline.h>

#include "line_input.h"

namespace desk {

const bool line_editing_available = true;

LineInput::LineInput() : terminal_(isatty(STDIN_FILENO) == 1)
{
    if (terminal_)
        using_history();
}

bool LineInput::next(std::string &line)
{
    if (!terminal_)
        return static_cast<bool>(std::getline(std::cin, line));
    char *edited = readline(session_prompt);
    if (edited == nullptr)
        return false;
    line = edited;
    std::free(edited);
    if (!line.empty())
        add_history(line.c_str());
    return true;
}

}  // namespace desk
