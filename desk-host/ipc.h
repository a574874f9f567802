// The host's IPC as deskhost provides it (message_if_get_zaripc,
// zicmd_docommand, csock_getline, csock_close): an event loop over local
// sockets to the simulated mesh daemon, and how each command fares.
#ifndef DESK_HOST_IPC_H
#define DESK_HOST_IPC_H

#include <string>
#include <vector>

#include "mesh_daemon.h"

namespace desk {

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
// Drops the commands still waiting, reporting each, and stops the daemon.
void stop_ipc();
// How a command ended, in full as the report and trace give it, and in brief.
struct CommandEnd {
    std::string full;   // "\"ldap ldap show_loop_prevention_enabled\" failed: meshd closed ..."
    std::string brief;  // "\"ldap ldap show_loop_prevention_enabled\" failed"
};
// How many commands wait for an answer.
size_t commands_waiting();
// Every command that has ended, in the order they ended.
const std::vector<CommandEnd> &command_ends();

}  // namespace desk

#endif
