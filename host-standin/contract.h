// What every use of the host by the mesh module keeps, whatever a test or a
// fuzz input makes it do: held against what the stand-in recorded. The
// texts here are the checker's own, written apart from the module's.
#ifndef HOST_STANDIN_CONTRACT_H
#define HOST_STANDIN_CONTRACT_H

#include <cstddef>
#include <string>
#include <vector>

#include "source_index.h"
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

// The module's source, which tells the lines and functions a tag may name.
const source::Index &module_source();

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
    // One text for each breach: a stand-in fault; a log line whose format
    // or prefix is not the module's, or whose tags name another line than
    // the logging statement of its own message, or another function than
    // the one that statement is in; a command that is not one of the three
    // texts to "meshd" with zeros, both callbacks and the one module object;
    // a host copy tagged with another line than the slab_dstrdup call of the
    // operation that hands its text out (getName for the names, getValue for
    // the value texts); a release tagged with another line than freeString's
    // slab_cbcontext_free. The module's source tells the lines and the
    // functions (source_index.h); a breach of a tag names the source line
    // and why it is not the one. Empty when the module kept to all of it.
    // Strings still held are the caller's to count (standin::live_strings()).
    // A tag that passed once is not worked out again, and no text is built
    // for what holds, so that a check after every step stays cheap.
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
