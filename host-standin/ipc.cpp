// IPC and reply sockets: commands are recorded; the test delivers their
// answers whenever it likes, or during the dispatch through on_dispatch().
#include <memory>

#include "host/csock.h"
#include "host/zaripc.h"
#include "registry.h"

// Callers only ever hold a pointer to this, so what matters is the address of the_handle; the
// member is not read.
struct zaripc {
    int unused;
};

// Each delivery builds its own socket on the stack, so the pointer the callback gets is valid only
// until that delivery returns. The flags start at -1 and stay so if the callback never closes the
// socket.
struct csock {
    int getline_result;
    std::unique_ptr<char[]> line;  // the socket's, if it holds one; gone with the close
    standin::Delivery delivery{0, false, -1};
};

namespace {

zaripc the_handle{};

// A socket's line: the text, NUL-terminated.
std::unique_ptr<char[]> holding(const std::string &line)
{
    // make_unique zeroes the array and copy() adds no terminator, so the extra byte is what ends
    // the text: "abc" takes 4 bytes, the last one 0.
    auto text = std::make_unique<char[]>(line.size() + 1);
    line.copy(text.get(), line.size());
    return text;
}

standin::Delivery deliver(const standin::Command &command, csock &sock, void *context)
{
    // The callback runs before this function takes the lock; the lock covers only reading back
    // what csock_getline and csock_close noted in the socket.
    command.data_ready(&sock, context);
    standin::detail::Locked locked;
    return sock.delivery;
}

}  // namespace

extern "C" zaripc *message_if_get_zaripc(void)
{
    standin::detail::Serviced serviced(__func__);
    return serviced->ipc_present ? &the_handle : nullptr;
}

extern "C" int zicmd_docommand(zaripc *ipc, const char *endpoint, const char *command, int reserved_a,
                               zicmd_failed_fn failed, zicmd_data_ready_fn data_ready, int reserved_b,
                               int reserved_c, void *context)
{
    standin::Command recorded{ipc,        endpoint, command,    reserved_a, reserved_b,
                              reserved_c, failed,   data_ready, context};
    // Hook and result are copied out under the lock and the hook is called after it is released,
    // so a hook may deliver answers, replace itself or call reset() without destroying the
    // function that is running. The command is already recorded by then, so commands() shows it to
    // the hook. A result set from inside the hook applies to the next dispatch, not this one.
    std::function<void(const standin::Command &)> hook;
    int result;
    {
        standin::detail::Serviced serviced(__func__, command);
        serviced->commands.push_back(recorded);
        hook = serviced->dispatch_hook;
        result = serviced->dispatch_result;
    }
    if (hook)
        hook(recorded);
    return result;
}

// The result is the scripted one whatever happens to the line. *line is written only if the socket
// holds a text, and the buffer stays the socket's, so the caller must not free it. Misuse is
// recorded as a fault and the call still goes through.
extern "C" int csock_getline(csock *sock, char **line)
{
    standin::detail::Serviced serviced(__func__);
    if (sock->delivery.closed)
        serviced->faults.push_back("csock_getline on a closed socket");
    if (*line != nullptr)
        serviced->faults.push_back("csock_getline with a line pointer that is not null");
    ++sock->delivery.getline_calls;
    if (sock->line)
        *line = sock->line.get();
    return sock->getline_result;
}

extern "C" int csock_close(csock *sock, int flags)
{
    standin::detail::Serviced serviced(__func__);
    if (sock->delivery.closed)
        serviced->faults.push_back("csock_close on a closed socket");
    sock->delivery.closed = true;
    sock->delivery.close_flags = flags;
    // Frees the buffer, so a pointer obtained from csock_getline dangles from here on. A second
    // close adds a fault and overwrites the flags of the first.
    sock->line.reset();
    return 0;
}

zaripc *standin::ipc_handle()
{
    return &the_handle;
}

void standin::set_ipc_present(bool present)
{
    detail::Locked locked;
    locked->ipc_present = present;
}

void standin::set_dispatch_result(int result)
{
    detail::Locked locked;
    locked->dispatch_result = result;
}

void standin::on_dispatch(std::function<void(const Command &)> hook)
{
    detail::Locked locked;
    locked->dispatch_hook = std::move(hook);
}

std::vector<standin::Command> standin::commands(size_t from)
{
    return detail::snapshot(&detail::State::commands, from);
}

standin::Delivery standin::deliver_line(const Command &command, const std::string &line)
{
    return deliver_line(command, line, command.context);
}

standin::Delivery standin::deliver_line(const Command &command, const std::string &line, void *context)
{
    csock sock{1, holding(line)};
    return deliver(command, sock, context);
}

standin::Delivery standin::deliver_getline_result(const Command &command, int result)
{
    csock sock{result, nullptr};
    return deliver(command, sock, command.context);
}

standin::Delivery standin::deliver_getline_result(const Command &command, int result, const std::string &line)
{
    csock sock{result, holding(line)};
    return deliver(command, sock, command.context);
}

void standin::deliver_failure(const Command &command)
{
    deliver_failure(command, command.context);
}

void standin::deliver_failure(const Command &command, void *context)
{
    // Both leading arguments come from unreadable() instead of being the_handle and a message; the
    // context is the only usable argument the callback gets.
    command.failed(static_cast<zaripc *>(unreadable()), static_cast<const char *>(unreadable()), context);
}
