// The IPC: every command opens its own connection to the mesh daemon, and
// that connection is the command's reply socket. Answers are delivered only
// from run_until_idle() and run_for(), after zicmd_docommand has returned,
// as the device's event loop does.
//
// Each way a command can end is one line of text. An answer is traced; a
// command that ends without one is reported, since the module then falls
// back to an unknown state.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <vector>

#include "host/csock.h"
#include "host/zaripc.h"
#include "interrupt.h"
#include "ipc.h"
#include "line_socket.h"
#include "report.h"

struct zaripc {
    int unused;
};

struct csock {
    int fd;
    std::string received;           // bytes read past the lines handed out
    std::deque<std::string> lines;  // handed out; a deque keeps them in place until the close
    bool at_end = false;            // the daemon closed its end
    bool closed = false;
};

namespace {

using Clock = std::chrono::steady_clock;

struct Command {
    std::string text;
    std::unique_ptr<csock> sock;
    zicmd_failed_fn failed;
    zicmd_data_ready_fn data_ready;
    void *context;
    Clock::time_point deadline;
};

constexpr char endpoint_meshd[] = "meshd";

zaripc handle{};
desk::IpcSettings settings;
size_t next_mode = 0;  // the mode of the next command is settings.modes[next_mode]
std::string caller;
std::unique_ptr<mesh_daemon::Daemon> meshd;
std::list<Command> waiting;  // a list: callbacks may add commands while it is walked
std::vector<desk::CommandEnd> ends;

const desk::CommandMode &upcoming_mode()
{
    return settings.modes[std::min(next_mode, settings.modes.size() - 1)];
}

std::string quoted(const std::string &text)
{
    return '"' + text + '"';
}

// The command got an answer: only the trace shows it.
void answered(const std::string &command, const std::string &line)
{
    ends.push_back({quoted(command) + " answered " + quoted(line), "meshd answered " + quoted(line)});
    desk::trace("ipc: %s", ends.back().full.c_str());
}

// The command ended without an answer: every run shows it.
void ended_unanswered(std::string full, std::string brief)
{
    ends.push_back({std::move(full), std::move(brief)});
    desk::report("ipc: %s", ends.back().full.c_str());
}

// Reads what has arrived without blocking. False on a broken socket.
bool fill(csock &sock)
{
    while (!sock.at_end) {
        char buffer[256];
        ssize_t n = recv(sock.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            sock.received.append(buffer, static_cast<size_t>(n));
        else if (n == 0)
            sock.at_end = true;
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            return true;
        else if (errno != EINTR)
            return false;
    }
    return true;
}

void dispose(std::list<Command>::iterator command)
{
    if (!command->sock->closed)
        close(command->sock->fd);
    waiting.erase(command);
}

void fail(std::list<Command>::iterator command, const std::string &why, const char *brief)
{
    ended_unanswered(quoted(command->text) + " failed: " + why, quoted(command->text) + brief);
    zicmd_failed_fn failed = command->failed;
    void *context = command->context;
    dispose(command);
    if (failed != nullptr)
        failed(&handle, why.c_str(), context);
}

// The reply socket of `command` is readable or at its end.
void deliver(std::list<Command>::iterator command)
{
    csock &sock = *command->sock;
    if (!fill(sock) || (sock.at_end && sock.received.empty())) {
        fail(command, "meshd closed the connection without an answer", " failed");
        return;
    }
    size_t line_end = sock.received.find('\n');
    if (line_end != std::string::npos || sock.at_end)
        answered(command->text, sock.received.substr(0, line_end));
    if (command->data_ready != nullptr)
        command->data_ready(&sock, command->context);
    // Closed by the module, or finished without a line it took: either way
    // nothing more will come.
    if (sock.closed || sock.at_end)
        dispose(command);
}

constexpr Clock::time_point never = Clock::time_point::max();

// Turns the loop until no command waits and, unless `until` is never, until
// that time; Ctrl-C in a session ends it early.
void run(Clock::time_point until)
{
    std::vector<pollfd> watched;
    std::vector<std::list<Command>::iterator> polled;
    while (!waiting.empty() || until != never) {
        watched.clear();
        polled.clear();
        Clock::time_point wake = until;
        for (auto command = waiting.begin(); command != waiting.end(); ++command) {
            watched.push_back({command->sock->fd, POLLIN, 0});
            polled.push_back(command);
            wake = std::min(wake, command->deadline);
        }
        auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now());
        int timeout = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX));
        // Ctrl-C during the request so far, or during the poll.
        bool interrupted = false;
        if (desk::poll_unless_interrupted(watched.data(), watched.size(), timeout, interrupted) < 0 &&
            !interrupted) {
            if (errno != EINTR) {
                std::perror("deskhost: poll");
                return;
            }
            continue;
        }
        if (interrupted) {
            desk::report("wait cancelled; %zu command(s) still wait for an answer", waiting.size());
            return;
        }
        Clock::time_point now = Clock::now();
        for (size_t i = 0; i < polled.size(); ++i) {
            if (watched[i].revents != 0)
                deliver(polled[i]);
            else if (now >= polled[i]->deadline)
                fail(polled[i], "no answer from meshd within " + std::to_string(settings.timeout_ms) + " ms",
                     " got no answer");
        }
        if (until != never && now >= until)
            return;
    }
}

}  // namespace

void desk::start_ipc(const IpcSettings &chosen)
{
    settings = chosen;
    meshd = std::make_unique<mesh_daemon::Daemon>();
}

void desk::set_modes(CommandModes modes)
{
    settings.modes = std::move(modes);
    next_mode = 0;
}

void desk::set_caller(std::string what)
{
    caller = std::move(what);
}

void desk::run_until_idle()
{
    run(never);
}

void desk::run_for(int ms)
{
    run(Clock::now() + std::chrono::milliseconds(ms));
}

void desk::stop_ipc()
{
    while (!waiting.empty()) {
        desk::report("ipc: %s still waits for an answer as deskhost exits",
                     quoted(waiting.front().text).c_str());
        dispose(waiting.begin());
    }
    meshd.reset();
}

size_t desk::commands_waiting()
{
    return waiting.size();
}

const std::vector<desk::CommandEnd> &desk::command_ends()
{
    return ends;
}

// A command without a handle never reaches the dispatch, so the handle
// request takes its mode; otherwise only the dispatch does, however often the
// module asks for the handle.
extern "C" zaripc *message_if_get_zaripc(void)
{
    if (upcoming_mode().route != desk::CommandMode::no_handle)
        return &handle;
    ++next_mode;
    ended_unanswered("no handle for the command of " + caller, "no IPC handle, so nothing was sent");
    return nullptr;
}

extern "C" int zicmd_docommand(zaripc *ipc, const char *endpoint, const char *command, int,
                               zicmd_failed_fn failed, zicmd_data_ready_fn data_ready, int, int,
                               void *context)
{
    desk::CommandMode mode = upcoming_mode();
    ++next_mode;
    std::string text = command != nullptr ? command : "(null)";
    if (ipc != &handle || endpoint == nullptr || std::strcmp(endpoint, endpoint_meshd) != 0 ||
        command == nullptr) {
        ended_unanswered(quoted(text) +
                             " not accepted: a null command, or an endpoint or handle not this host's",
                         quoted(text) + " was not sent");
        return -1;
    }
    if (mode.route == desk::CommandMode::daemon_down) {
        ended_unanswered(quoted(text) + " not accepted: meshd is down", quoted(text) + " was not sent");
        return -1;
    }
    int fd = meshd->connect(mode.behaviour);
    if (fd < 0 || !send_line(fd, text)) {
        ended_unanswered(quoted(text) + " not sent: " + std::strerror(errno), quoted(text) + " was not sent");
        if (fd >= 0)
            close(fd);
        return -1;
    }
    desk::trace("ipc: %s sent to meshd", quoted(text).c_str());
    auto sock = std::make_unique<csock>();
    sock->fd = fd;
    waiting.push_back({text, std::move(sock), failed, data_ready, context,
                       Clock::now() + std::chrono::milliseconds(settings.timeout_ms)});
    return 0;
}

extern "C" int csock_getline(csock *sock, char **line)
{
    if (sock == nullptr || sock->closed || !fill(*sock))
        return -1;
    size_t end = sock->received.find('\n');
    if (end == std::string::npos && !(sock->at_end && !sock->received.empty()))
        return 0;
    // A last line without its line end still counts once the daemon is done.
    end = std::min(end, sock->received.size());
    sock->lines.push_back(sock->received.substr(0, end));
    sock->received.erase(0, std::min(end + 1, sock->received.size()));
    *line = sock->lines.back().data();
    return 1;
}

extern "C" int csock_close(csock *sock, int)
{
    if (sock == nullptr || sock->closed)
        return -1;
    sock->closed = true;
    return close(sock->fd);
}
