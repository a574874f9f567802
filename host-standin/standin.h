// A scriptable stand-in for the host's libraries: it implements every host
// function a module links against, records what the module did with them,
// and lets a test decide what they answer. Thread-safe; one per process.
// Of the module's four hosts (docs/hosts.md) it is the one the suite and
// the fuzzer drive: a recorder that the contract (contract.h) reads, with
// no real service behind it.
#ifndef HOST_STANDIN_STANDIN_H
#define HOST_STANDIN_STANDIN_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/zaripc.h"

namespace standin {

// Forget everything recorded and return to the default script: an IPC handle
// present, dispatch result 0, no process behind the PID file, copies that
// succeed, releases that return 0.
void reset();

// Every record below is kept in order, and each can be read from the
// `from`th on (0-based; none past the end), so that whoever checks after
// every step reads each record once.

// Misuse of the host seen so far: a host string released twice or never
// handed out, a socket read after its close or closed twice, a line pointer
// not null before csock_getline. Empty when the module behaved.
std::vector<std::string> faults(size_t from = 0);

// One call of a host function, with the argument that tells it from other
// calls of the same function: the command text, the PID file path, the text
// copied, the message fully formatted; empty for the others.
struct HostCall {
    std::string function;
    std::string argument;
    bool operator==(const HostCall &) const = default;
};

// Every host function the module has called since reset(), in order.
std::vector<HostCall> calls(size_t from = 0);
// How many there were: calls().size() without the copy.
int service_calls();

// An address in a page mapped with no access, `offset` bytes in (folded into
// the page): an argument the module must never read is passed as one, so a
// read faults instead of passing unseen. The page is never unmapped.
void *unreadable(uintptr_t offset = 0);

// --- logging -------------------------------------------------------------

enum class Level { info, error };

struct LogEntry {
    Level level;
    int context;       // first argument, 0 from a module
    std::string file;  // the tag arguments given before the format
    std::string function;
    int line;
    std::string format;  // the format as passed
    std::string text;    // the message fully formatted
};

std::vector<LogEntry> logs(size_t from = 0);

// --- IPC -----------------------------------------------------------------

struct Command {
    zaripc *ipc;
    std::string endpoint;
    std::string text;
    int reserved_a, reserved_b, reserved_c;
    zicmd_failed_fn failed;
    zicmd_data_ready_fn data_ready;
    void *context;
};

// The handle message_if_get_zaripc hands out while one is present.
zaripc *ipc_handle();
void set_ipc_present(bool present);
void set_dispatch_result(int result);
// Runs inside zicmd_docommand, after the command is recorded and before the
// result is returned: a reply delivered here arrives during the dispatch.
void on_dispatch(std::function<void(const Command &)> hook);
std::vector<Command> commands(size_t from = 0);

// What happened to the reply socket during one delivery.
struct Delivery {
    int getline_calls;
    bool closed;
    int close_flags;
};

// Call the command's data-ready callback with a socket holding `line`; the
// line is released when the socket is closed. `context` overrides the
// command's context (nullptr to send a null one).
Delivery deliver_line(const Command &command, const std::string &line);
Delivery deliver_line(const Command &command, const std::string &line, void *context);
// Call the data-ready callback with a socket whose getline answers `result`
// and sets no line. A result of 1 then stands for a faulty host that claims a
// line it did not give; deliver_line is the sound one.
Delivery deliver_getline_result(const Command &command, int result);
// The same, with a getline that sets `line` whatever it answers: only a
// result of 1 makes it a line.
Delivery deliver_getline_result(const Command &command, int result, const std::string &line);
// Call the failure callback with a handle and a failure text that it must not
// read: both are unreadable().
void deliver_failure(const Command &command);
void deliver_failure(const Command &command, void *context);

// --- PID files -------------------------------------------------------------

void set_pidfile_result(int result);
std::vector<std::string> pidfile_paths(size_t from = 0);

// --- host strings ------------------------------------------------------------

struct SlabCall {
    const void *pointer;  // the copy made, or the pointer released
    std::string text;     // copies only: the text copied
    std::string file;
    int line;
};

// The next `count` copies fail (return null); copies after them succeed.
void fail_copies(int count);
void set_release_result(int result);
std::vector<SlabCall> copies(size_t from = 0);
std::vector<SlabCall> releases(size_t from = 0);
// Strings handed out by slab_dstrdup and not yet released.
int live_strings();

}  // namespace standin

#endif
