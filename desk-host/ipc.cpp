// The IPC: every command opens its own connection to the mesh daemon, and
// that connection is the command's reply socket. Answers are delivered only
// from run_until_idle(), after zicmd_docommand has returned, as the device's
// event loop does.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <vector>

#include "host/csock.h"
#include "host/zaripc.h"
#include "host_services.h"
#include "line_socket.h"

struct zaripc {
    int unused;
};

struct csock {
    int fd;
    std::string received;          // bytes read past the lines handed out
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
std::unique_ptr<mesh_daemon::Daemon> meshd;
std::list<Command> waiting;  // a list: callbacks may add commands while it is walked
size_t commands_started = 0;
desk::CommandMode current{};

__attribute__((format(printf, 1, 2))) void trace(const char *format, ...)
{
    if (!settings.verbose)
        return;
    va_list args;
    va_start(args, format);
    std::fputs("deskhost: ipc: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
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

void fail(std::list<Command>::iterator command, const char *why)
{
    zicmd_failed_fn failed = command->failed;
    void *context = command->context;
    dispose(command);
    if (failed != nullptr)
        failed(&handle, why, context);
}

// The reply socket of `command` is readable or at its end.
void deliver(std::list<Command>::iterator command)
{
    csock &sock = *command->sock;
    if (!fill(sock) || (sock.at_end && sock.received.empty())) {
        trace("\"%s\" failed: no answer before the connection closed", command->text.c_str());
        fail(command, "meshd closed the connection without an answer");
        return;
    }
    trace("\"%s\" answered", command->text.c_str());
    if (command->data_ready != nullptr)
        command->data_ready(&sock, command->context);
    // Closed by the module, or finished without a line it took: either way
    // nothing more will come.
    if (sock.closed || sock.at_end)
        dispose(command);
}

void time_out(std::list<Command>::iterator command)
{
    std::fprintf(stderr, "deskhost: meshd did not answer \"%s\" within %d ms\n",
                 command->text.c_str(), settings.timeout_ms);
    fail(command, "timed out");
}

}  // namespace

void desk::start_ipc(const IpcSettings &chosen)
{
    settings = chosen;
    meshd = std::make_unique<mesh_daemon::Daemon>();
}

void desk::run_until_idle()
{
    std::vector<pollfd> watched;
    std::vector<std::list<Command>::iterator> polled;
    while (!waiting.empty()) {
        watched.clear();
        polled.clear();
        Clock::time_point first_deadline = Clock::time_point::max();
        for (auto command = waiting.begin(); command != waiting.end(); ++command) {
            watched.push_back({command->sock->fd, POLLIN, 0});
            polled.push_back(command);
            first_deadline = std::min(first_deadline, command->deadline);
        }
        auto left = std::chrono::ceil<std::chrono::milliseconds>(first_deadline - Clock::now());
        int timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        if (poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) {
            std::perror("deskhost: poll");
            return;
        }
        Clock::time_point now = Clock::now();
        for (size_t i = 0; i < polled.size(); ++i) {
            if (watched[i].revents != 0)
                deliver(polled[i]);
            else if (now >= polled[i]->deadline)
                time_out(polled[i]);
        }
    }
}

void desk::stop_ipc()
{
    while (!waiting.empty())
        dispose(waiting.begin());
    meshd.reset();
}

// The module asks for the handle anew before every command, so each call
// starts the next command and picks its mode.
extern "C" zaripc *message_if_get_zaripc(void)
{
    current = settings.modes[std::min(commands_started, settings.modes.size() - 1)];
    ++commands_started;
    if (current.route == desk::CommandMode::no_handle) {
        trace("no handle for command %zu", commands_started);
        return nullptr;
    }
    return &handle;
}

extern "C" int zicmd_docommand(zaripc *ipc, const char *endpoint, const char *command, int,
                               zicmd_failed_fn failed, zicmd_data_ready_fn data_ready, int, int,
                               void *context)
{
    if (ipc != &handle || endpoint == nullptr || command == nullptr ||
        std::strcmp(endpoint, endpoint_meshd) != 0 || !meshd)
        return -1;
    if (current.route == desk::CommandMode::daemon_down) {
        trace("\"%s\" not accepted: meshd is down", command);
        return -1;
    }
    int fd = meshd->connect(current.behaviour);
    if (fd < 0)
        return -1;
    trace("\"%s\" sent to meshd", command);
    if (!send_line(fd, command)) {
        close(fd);
        return -1;
    }
    auto sock = std::make_unique<csock>();
    sock->fd = fd;
    waiting.push_back({command, std::move(sock), failed, data_ready, context,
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
