// What the module must do, as the fuzzer predicts it from the events the
// host feeds it: the loop-prevention cache, and the messages and commands
// each step adds; and the check of a step's record against it.
#ifndef FUZZ_EXPECTED_H
#define FUZZ_EXPECTED_H

#include <string>
#include <vector>

#include "contract.h"

using standin::contract::Message;
using standin::contract::query_command;
using standin::contract::set_disabled_command;
using standin::contract::set_enabled_command;

// What a step leaves on record, or what it must leave.
struct StepRecord {
    std::vector<std::string> breaches;  // of the host's contract
    std::vector<Message> messages;      // logged by the step
    std::vector<std::string> commands;  // sent by the step
    int live_strings = 0;               // host strings handed out and not given back
};

// The first way the recorded step differs from the predicted one, or
// nullptr where it does not: a breach of the contract, another log, other
// commands, another count of live host strings.
const char *step_breach(const StepRecord &recorded, const StepRecord &predicted);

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
