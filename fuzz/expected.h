// What the module must do, as the fuzzer predicts it from the events the
// host feeds it: the loop-prevention cache, and the messages and commands
// each step adds.
#ifndef FUZZ_EXPECTED_H
#define FUZZ_EXPECTED_H

#include <string>
#include <vector>

#include "contract.h"

using standin::contract::Message;
using standin::contract::query_command;
using standin::contract::set_disabled_command;
using standin::contract::set_enabled_command;

class Expected {
public:
    // The cache as a read of value id 1 yields it.
    const char *cache_text() const;
    bool cache_known() const { return state_ != State::unknown; }

    // The events, in the order the module meets them.
    void command(const char *text, bool ipc_present);
    void dispatch_refused();
    void reply_line(const char *line);
    void failure();
    void write_refused();

    // What the events since the last call predict, and forget it.
    std::vector<Message> take_messages();
    std::vector<std::string> take_commands();

private:
    enum class State { unknown, disabled, enabled };

    void change_to(State state);

    State state_ = State::unknown;
    std::vector<Message> messages_;
    std::vector<std::string> commands_;
};

#endif
