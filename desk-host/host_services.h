// The desk host's side of the host services a module links against
// (include/host/*.h): what the command line sets, the IPC event loop, and
// the lines deskhost writes about them.
#ifndef DESK_HOST_HOST_SERVICES_H
#define DESK_HOST_HOST_SERVICES_H

#include <string>
#include <vector>

#include "mesh_daemon.h"

namespace desk {

// Module log lines go to standard error unless quiet.
void set_quiet(bool quiet);

// pidfile_read looks up every path under this directory; "" is the real root.
void set_pid_root(std::string root);

// With verbose on, trace() writes a line and every line of both carries the
// seconds since the start, so that the trace reads as a timeline.
void set_verbose(bool verbose);
// A line of the -v trace: "deskhost: [SECONDS] TEXT".
__attribute__((format(printf, 1, 2))) void trace(const char *format, ...);
// A line every run shows: "deskhost: TEXT", stamped as a trace line under -v.
__attribute__((format(printf, 1, 2))) void report(const char *format, ...);

// How the IPC treats one command.
struct CommandMode {
    enum Route { to_daemon, daemon_down, no_handle } route;
    mesh_daemon::Behaviour behaviour;  // for to_daemon: how the daemon answers
};

// Commands take the modes in turn; the commands after the last mode take the
// last one.
using CommandModes = std::vector<CommandMode>;

struct IpcSettings {
    CommandModes modes{{CommandMode::to_daemon, mesh_daemon::Behaviour::keep_flag}};
    int timeout_ms = 1000;  // how long an answer may take
};

void start_ipc(const IpcSettings &settings);
// The next command takes the first of `modes`, and so on.
void set_modes(CommandModes modes);
// What the host is calling the module for, such as "getValue 1": a command
// that gets no handle has no text of its own, so its report names this.
void set_caller(std::string caller);
// Delivers answers through the modules' callbacks until no command waits for
// one. A command unanswered after the timeout fails through its failure
// callback.
void run_until_idle();
// The same, but returns after `ms` milliseconds even if commands still wait.
void run_for(int ms);
// Drops the commands still waiting, unreported, and stops the daemon.
void stop_ipc();
// How a command ended, in full as the report and trace give it, and in brief.
struct CommandEnd {
    std::string full;   // "\"ldap ldap show_loop_prevention_enabled\" failed: meshd closed ..."
    std::string brief;  // "\"ldap ldap show_loop_prevention_enabled\" failed"
};
// Every command that has ended, in the order they ended.
const std::vector<CommandEnd> &command_ends();

}  // namespace desk

#endif
