#include "expected.h"

#include <cstring>
#include <utility>

const char *Expected::cache_text() const
{
    switch (state_) {
    case State::disabled:
        return "1";
    case State::enabled:
        return "2";
    case State::unknown:
        break;
    }
    return "0";
}

void Expected::command(const char *text, bool ipc_present)
{
    if (!ipc_present) {
        // The error precedes any cache change message, since the lists are compared in order; no
        // command is recorded.
        messages_.push_back(
            {standin::Level::error, "zicmd_execute_command", "Pelnor IPC endpoint is not set"});
        change_to(State::unknown);
        return;
    }
    commands_.emplace_back(text);
}

void Expected::dispatch_refused()
{
    change_to(State::unknown);
}

// The line as the module sees it: a C string, cut at its first NUL.
void Expected::reply_line(const char *line)
{
    const std::string quoted = std::string("\"") + line + "\"";
    messages_.push_back(
        {standin::Level::info, "zicmd_loop_prevention_state_data_ready", "Received line " + quoted});
    State state = State::unknown;
    // The numbers shift by one: reply "0" makes cache_text() give "1", and reply "1" makes it give
    // "2".
    if (std::strcmp(line, "0") == 0)
        state = State::disabled;
    else if (std::strcmp(line, "1") == 0)
        state = State::enabled;
    else
        messages_.push_back({standin::Level::error, "zicmd_loop_prevention_state_data_ready",
                             "Received unknown loop prevention state " + quoted});
    change_to(state);
}

void Expected::failure()
{
    change_to(State::unknown);
}

void Expected::write_refused()
{
    messages_.push_back({standin::Level::error, "zicmd_set_loop_prevention_state",
                         "LoopPreventionState::UNKNOWN is not allowed"});
}

std::vector<Message> Expected::take_messages()
{
    return std::exchange(messages_, {});
}

std::vector<std::string> Expected::take_commands()
{
    return std::exchange(commands_, {});
}

void Expected::change_to(State state)
{
    // A repeated state logs nothing, so a second "1" in a row adds only its received line.
    if (state == state_)
        return;
    // Set before the message is built, because cache_text() reads it.
    state_ = state;
    messages_.push_back({standin::Level::info, "set_loop_prevention_state",
                         std::string("Cached loop prevention state changed to ") + cache_text()});
}

const char *step_breach(const StepRecord &recorded, const StepRecord &predicted)
{
    if (recorded.breaches != predicted.breaches)
        return "the module keeps to the host's contract";
    if (recorded.messages != predicted.messages)
        return "the log holds the messages the step must write, reply lines only as text";
    if (recorded.commands != predicted.commands)
        return "the step sends the commands it must: none from a read of a known cache or a refused write";
    if (recorded.live_strings != predicted.live_strings)
        return "the host strings handed out are exactly those not given back";
    return nullptr;
}
