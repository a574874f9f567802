// A simulated mesh daemon for the desk: it answers the loop-prevention
// commands as the device's daemon does, or in one of the broken ways a host
// and the module have to live with.
//
// Wire protocol, one connection per command: the host writes one command
// line ending in '\n'; the daemon answers with at most one line ending in
// '\n' and then closes its end. A host sees either a line, or the end of the
// connection without one (the command failed), or nothing at all.
#ifndef DESK_HOST_MESH_DAEMON_H
#define DESK_HOST_MESH_DAEMON_H

#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace mesh_daemon {

inline constexpr std::string_view query_command = "ldap ldap show_loop_prevention_enabled";
inline constexpr std::string_view set_command_prefix = "ldap ldap set_loop_prevention_enabled ";
// What the daemon says to a command it does not know.
inline constexpr std::string_view unknown_command_reply = "unknown command";
// The line answer_garbage gives: not "0" or "1", so the module rejects it.
inline constexpr std::string_view garbage_reply = "enabled";

enum class Behaviour {
    keep_flag,       // a query gets the flag; a set stores "0" or "1" and answers with it
    answer_0,        // every command gets "0"
    answer_1,        // every command gets "1"
    answer_garbage,  // every command gets garbage_reply
    silent,          // reads the command, never answers, keeps the connection open
    fail,            // reads the command and closes without an answer
};

// The daemon's side of one exchange, without any socket: the line that
// answers `command` (no line end), or nothing when the behaviour gives no
// answer. `flag` is the keep_flag setting, '0' or '1'; a set command changes it.
std::optional<std::string> answer(Behaviour behaviour, char &flag, std::string_view command);

// A daemon serving connections in a thread of its own until it is destroyed.
// Each connection is answered with the behaviour it was opened with; the
// keep_flag setting is shared by all of them.
class Daemon {
public:
    explicit Daemon(Behaviour behaviour = Behaviour::keep_flag, char initial_flag = '1');
    // Stops the thread and closes every connection it still holds, which a
    // host sees as the end of those connections.
    ~Daemon();
    Daemon(const Daemon &) = delete;
    Daemon &operator=(const Daemon &) = delete;

    // A new connection to the daemon: the host's end of a stream socket pair,
    // the caller's to close. -1 with errno set when none could be made.
    int connect() { return connect(behaviour_); }
    // The same, answered with `behaviour` instead of the daemon's own.
    int connect(Behaviour behaviour);

private:
    void serve();

    const Behaviour behaviour_;
    char flag_;       // touched by the daemon's thread only
    int control_[2];  // a pipe: connect() writes new sockets to [1], the thread reads [0]
    std::thread thread_;
};

}  // namespace mesh_daemon

#endif
