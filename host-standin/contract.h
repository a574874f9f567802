// What every use of the host by the mesh module keeps, whatever a test or a
// fuzz input makes it do: held against what the stand-in recorded. The
// texts here are the checker's own, written apart from the module's.
#ifndef HOST_STANDIN_CONTRACT_H
#define HOST_STANDIN_CONTRACT_H

#include <cstddef>
#include <string>
#include <vector>

#include "standin.h"
#include "uimod.h"

namespace standin::contract {

inline constexpr char query_command[] = "ldap ldap show_loop_prevention_enabled";
inline constexpr char set_disabled_command[] = "ldap ldap set_loop_prevention_enabled 0";
inline constexpr char set_enabled_command[] = "ldap ldap set_loop_prevention_enabled 1";

// A log line split at its "[file:line] function(): " prefix.
struct Message {
    Level level;
    std::string function;
    std::string body;
    bool operator==(const Message &) const = default;
};

// The message of a recorded log line, without its prefix.
Message split(const LogEntry &entry);

// The entries that do nothing but return their fixed result.
struct ConstantHook {
    const char *name;
    size_t index;  // the field's word in the table
    int (*UIMod_Ops::*field)(void *host);
    int result;
};
extern const ConstantHook constant_hooks[8];

// The entries that do nothing and return nothing.
struct EmptyHook {
    const char *name;
    size_t index;
    void (*UIMod_Ops::*field)(void *host);
};
extern const EmptyHook empty_hooks[3];

// Checks the record piece by piece: each call reads only what was recorded
// since the previous one (since reset() for the first), so a fuzzer can
// call it after every step.
class Checker {
public:
    // One text for each breach of what docs/checks.md ("The suite's host
    // stand-in") lists; empty when the module kept to all of it. Strings
    // still held are the caller's to count (standin::live_strings()).
    std::vector<std::string> breaches();

private:
    int service_calls_ = 0;
    size_t faults_ = 0;
    size_t logs_ = 0;
    size_t commands_ = 0;
    size_t copies_ = 0;
    size_t releases_ = 0;
    const void *module_object_ = nullptr;
};

}  // namespace standin::contract

#endif
