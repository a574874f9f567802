// The desk host's side of the host services a module links against
// (include/host/*.h): what the command line sets, and the IPC event loop.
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

// How the IPC treats one command.
struct CommandMode {
    enum Route { to_daemon, daemon_down, no_handle } route;
    mesh_daemon::Behaviour behaviour;  // for to_daemon: how the daemon answers
};

struct IpcSettings {
    // Command n (counted by message_if_get_zaripc calls) takes modes[n]; the
    // commands after the last mode take the last one.
    std::vector<CommandMode> modes{{CommandMode::to_daemon, mesh_daemon::Behaviour::keep_flag}};
    int timeout_ms = 1000;  // how long an answer may take
    bool verbose = false;   // trace every command on standard error
};

void start_ipc(const IpcSettings &settings);
// Delivers answers through the modules' callbacks until no command waits for
// one. A command unanswered after the timeout is reported on standard error
// and failed through its failure callback.
void run_until_idle();
// Drops the commands still waiting and stops the daemon.
void stop_ipc();

}  // namespace desk

#endif
