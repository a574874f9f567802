// The least host (bench_host.h). Host strings are plain heap copies,
// logging is dropped, PID files name no running process, and a command is
// taken and left unanswered until bench_host_answer() answers it.
#include "bench_host.h"

#include <stdlib.h>
#include <string.h>

#include "host/clogger.h"
#include "host/csock.h"
#include "host/pidfile.h"
#include "host/slab.h"
#include "host/zaripc.h"

// Simulates the IPC just far enough for a command to get its reply. zicmd_docommand keeps the
// newest command's callback and context, and bench_host_answer later calls that callback with a
// csock, from which csock_getline hands out the line. The command count and last copied address
// are kept for the benchmarks to query.
struct zaripc {
    int unused;
};

struct csock {
    char *line;
};

namespace {

zaripc the_handle;

struct PendingCommand {
    zicmd_data_ready_fn data_ready;
    void *context;
};
// Starts zeroed, so a null data_ready means nothing was sent yet; a newer command replaces an
// unanswered one.
PendingCommand last_command;
unsigned long commands_sent;
const char *last_copied_text;

}  // namespace

extern "C" char *slab_dstrdup(const char *text, const char *, int)
{
    // Keeps the source address, not the copy's, since count_read derives the text's alignment from
    // it.
    last_copied_text = text;
    return strdup(text);
}

extern "C" int slab_cbcontext_free(void *pointer, const char *, int)
{
    free(pointer);
    return 0;
}

extern "C" int clogger__info(int, const char *, const char *, int, const char *, ...)
{
    return 0;
}

extern "C" int clogger__err(int, const char *, const char *, int, const char *, ...)
{
    return 0;
}

extern "C" int pidfile_read(const char *)
{
    return -1;
}

extern "C" zaripc *message_if_get_zaripc(void)
{
    return &the_handle;
}

extern "C" int zicmd_docommand(zaripc *, const char *, const char *, int, zicmd_failed_fn,
                               zicmd_data_ready_fn data_ready, int, int, void *context)
{
    last_command = {data_ready, context};
    ++commands_sent;
    return 0;
}

extern "C" int csock_getline(csock *sock, char **line)
{
    *line = sock->line;
    return 1;
}

extern "C" int csock_close(csock *, int)
{
    return 0;
}

int bench_host_answer(const char *line)
{
    if (last_command.data_ready == nullptr)
        return -1;
    char copy[64];
    strncpy(copy, line, sizeof copy - 1);
    // strncpy adds no terminator when the line has 63 characters or more.
    copy[sizeof copy - 1] = '\0';
    // The socket borrows this stack buffer, so the line is valid only during the callback.
    csock sock{copy};
    last_command.data_ready(&sock, last_command.context);
    return 0;
}

unsigned long bench_host_commands_sent(void)
{
    return commands_sent;
}

const char *bench_host_last_copied_text(void)
{
    return last_copied_text;
}
