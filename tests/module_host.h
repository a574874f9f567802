// Loads the real module as the host does, on a never-used module object, and
// checks after each test what must always hold of its use of the host.
#ifndef TESTS_MODULE_HOST_H
#define TESTS_MODULE_HOST_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "contract.h"
#include "standin.h"
#include "uimod.h"

// A private copy of the .so, loaded and registered into `ops`, so that its
// module object is fresh: the loader would hand back the already loaded one
// for the same path.
class LoadedModule {
public:
    explicit LoadedModule(UIMod_Ops &ops);
    ~LoadedModule();
    LoadedModule(const LoadedModule &) = delete;
    LoadedModule &operator=(const LoadedModule &) = delete;

    // For tests that register further tables.
    MeshPlugin_Register_fn *register_fn() const { return register_; }

private:
    void *handle_ = nullptr;
    MeshPlugin_Register_fn *register_ = nullptr;
};

using standin::contract::Message;

Message info(std::string function, std::string body);
Message error(std::string function, std::string body);

// Host calls as the tests expect them, a log line without its
// "[file:line] " tag (the contract checks that).
using standin::HostCall;
namespace standin {
void PrintTo(const HostCall &call, std::ostream *out);
}
HostCall ipc_lookup();
HostCall dispatch(const std::string &command);
HostCall getline_call();
HostCall close_call();
HostCall logged(const Message &message);
HostCall copy(const std::string &text);
HostCall release();
HostCall pidfile_read_call();

// Helpers are public so that tables of cases can drive the fixture.
class ModuleTest : public testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // The host calls since the mark, in order. TearDown holds every one to
    // the contract.
    std::vector<HostCall> calls() const;
    // Command texts sent since the mark.
    std::vector<std::string> sent() const;
    // From here on, calls() and sent() report only what comes next.
    void mark();

    // getValue or getName that must succeed; the string goes back through
    // freeString at once.
    std::string value(uintptr_t id);
    std::string name(uintptr_t id);
    using TextOperation = int(void *, void *, char **);
    std::string fetch(TextOperation *operation, uintptr_t id);
    // A string the module handed out, copied and given back.
    std::string take(char *text);

    // The reply line answering the last command sent.
    standin::Delivery reply(const std::string &line);

    UIMod_Ops ops_{};
    LoadedModule module_{ops_};
    standin::contract::Checker contract_;
    size_t calls_mark_ = 0;
    size_t commands_mark_ = 0;
    // The host's context: never read, so an address that faults if it were
    // (or null, which a test may make it).
    void *host_ = standin::unreadable();
};

void *id_pointer(uintptr_t id);

// A text the module must not read: one that faults when read.
char *unreadable_text();

// Ids whose low 32 bits are 1 and 2, on a host whose ids are wider than
// that (none on a 32-bit host): an id is compared as a whole.
std::vector<uintptr_t> ids_matching_only_in_low_32_bits();

#endif
