/*
 * Keeps the one mutex and the one state that the host services share, both created on first use,
 * and lets a test clear them or read faults and calls.
 */
#include <cstdlib>

#include "registry.h"

namespace standin {
namespace detail {

// Never destroyed: a module may call in while the process exits.
std::recursive_mutex &mutex()
{
    static auto *const instance = new std::recursive_mutex;
    return *instance;
}

State &state()
{
    static auto *const instance = new State;
    return *instance;
}

}  // namespace detail

void reset()
{
    detail::Locked locked;
    // The map does not own the host strings, so they are freed before the state that lists them is
    // replaced.
    for (auto &entry : locked->live)
        std::free(const_cast<void *>(entry.first));
    *locked = detail::State{};
}

std::vector<std::string> faults(size_t from)
{
    return detail::snapshot(&detail::State::faults, from);
}

std::vector<HostCall> calls(size_t from)
{
    return detail::snapshot(&detail::State::calls, from);
}

int service_calls()
{
    detail::Locked locked;
    return static_cast<int>(locked->calls.size());
}

}  // namespace standin
