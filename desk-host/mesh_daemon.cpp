// The simulated mesh daemon: one thread polls the control pipe, through which
// connect() hands over new sockets, and every connection still waiting for
// its command or held open by a silent daemon.
#include "mesh_daemon.h"
#include "line_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace mesh_daemon {

std::optional<std::string> answer(Behaviour behaviour, char &flag, std::string_view command)
{
    switch (behaviour) {
    case Behaviour::answer_0:
        return "0";
    case Behaviour::answer_1:
        return "1";
    case Behaviour::answer_garbage:
        return std::string(garbage_reply);
    case Behaviour::silent:
    case Behaviour::fail:
        return std::nullopt;
    case Behaviour::keep_flag:
        break;
    }
    if (command == query_command)
        return std::string(1, flag);
    if (command.starts_with(set_command_prefix)) {
        std::string_view argument = command.substr(set_command_prefix.size());
        if (argument == "0" || argument == "1") {
            flag = argument[0];
            return std::string(argument);
        }
    }
    return std::string(unknown_command_reply);
}

Daemon::Daemon(Behaviour behaviour, char initial_flag) : behaviour_(behaviour), flag_(initial_flag)
{
    if (pipe2(control_, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "mesh daemon pipe");
    thread_ = std::thread(&Daemon::serve, this);
}

Daemon::~Daemon()
{
    close(control_[1]);
    thread_.join();
    close(control_[0]);
}

namespace {

// What connect() passes to the thread. Up to PIPE_BUF bytes go into a pipe in
// one piece, so the thread never reads half of one.
struct Handover {
    int fd;
    Behaviour behaviour;
};

}  // namespace

int Daemon::connect(Behaviour behaviour)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    Handover handover{ends[1], behaviour};
    if (write(control_[1], &handover, sizeof handover) != sizeof handover) {
        int saved = errno;
        close(ends[0]);
        close(ends[1]);
        errno = saved;
        return -1;
    }
    return ends[0];
}

namespace {

struct Connection {
    int fd;
    Behaviour behaviour;
    std::string received;
    bool answered = false;  // a silent daemon holds the connection after the command
};

}  // namespace

void Daemon::serve()
{
    std::vector<Connection> connections;
    std::vector<pollfd> watched;
    for (;;) {
        watched.assign(1, {control_[0], POLLIN, 0});
        for (const Connection &connection : connections)
            watched.push_back({connection.fd, POLLIN, 0});
        if (poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }

        for (size_t i = connections.size(); i-- > 0;) {
            if (watched[i + 1].revents == 0)
                continue;
            Connection &connection = connections[i];
            char buffer[256];
            ssize_t n = recv(connection.fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            bool done = n <= 0;  // the host closed its end, or the socket broke
            if (!done && !connection.answered) {
                connection.received.append(buffer, static_cast<size_t>(n));
                size_t end = connection.received.find('\n');
                if (end != std::string::npos) {
                    std::string_view command(connection.received.data(), end);
                    std::optional<std::string> line = answer(connection.behaviour, flag_, command);
                    if (line)
                        send_line(connection.fd, *line);  // a host that went away needs no answer
                    connection.answered = true;
                    done = connection.behaviour != Behaviour::silent;
                }
            }
            if (done) {
                close(connection.fd);
                connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }

        if (watched[0].revents != 0) {
            Handover handover;
            ssize_t n = read(control_[0], &handover, sizeof handover);
            if (n < 0 && errno == EINTR)
                continue;
            if (n != sizeof handover)
                break;  // the owner is destroying the daemon
            connections.push_back({handover.fd, handover.behaviour, {}});
        }
    }
    for (const Connection &connection : connections)
        close(connection.fd);
}

}  // namespace mesh_daemon
