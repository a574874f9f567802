// The stand-in's recorded state, shared by the files of each host service.
#ifndef HOST_STANDIN_REGISTRY_H
#define HOST_STANDIN_REGISTRY_H

#include <algorithm>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "standin.h"

namespace standin::detail {

// Defaults are the script reset() returns to.
struct State {
    std::vector<std::string> faults;
    std::vector<HostCall> calls;

    std::vector<LogEntry> logs;

    bool ipc_present = true;
    int dispatch_result = 0;
    std::function<void(const Command &)> dispatch_hook;
    std::vector<Command> commands;

    int pidfile_result = -1;
    std::vector<std::string> pidfile_paths;

    int copies_to_fail = 0;
    int release_result = 0;
    std::vector<SlabCall> copies;
    std::vector<SlabCall> releases;
    std::map<const void *, std::string> live;  // host strings handed out
};

// Recursive: a callback run by the stand-in calls back into it.
std::recursive_mutex &mutex();
State &state();

// Holds the lock for a scope.
class Locked {
public:
    Locked() : lock_(mutex()) {}
    State *operator->() { return &state(); }
    State &operator*() { return state(); }

private:
    std::lock_guard<std::recursive_mutex> lock_;
};

// Holds the lock for the body of a host function and records the call.
class Serviced : public Locked {
public:
    explicit Serviced(const char *function, std::string argument = {})
    {
        state().calls.push_back({function, std::move(argument)});
    }
};

// A copy of one recorded member from its `from`th element on, taken under
// the lock.
template <typename T>
std::vector<T> snapshot(std::vector<T> State::*member, size_t from)
{
    Locked locked;
    const std::vector<T> &all = (*locked).*member;
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
}

}  // namespace standin::detail

#endif
