/*
 * A minimal host for a device's userland: loads the module as the control
 * manager does, registers it, takes both values through the main paths of
 * the entry table and calls every other entry once, checking every result.
 * Every entry is called because some loaders (uClibc-ng's) load a module
 * whose import they cannot resolve, with a null address in its place: what
 * it lacks shows only as a crash in the entry that calls it. The host
 * functions the module imports are defined here and exported, so the loader
 * resolves them in this program; the IPC answers when the run says so.
 * Of the module's four hosts (docs/hosts.md) it is the one in plain C, so
 * that it links against every userland's C library (musl and uClibc-ng
 * have no C++ run time here) and builds with each firmware build system's
 * compiler.
 *
 * Usage: device_host MODULE
 * Exit status: 0 all checks passed, 1 a check failed, 2 the module did not load.
 */
#include <dlfcn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host/clogger.h"
#include "host/csock.h"
#include "host/pidfile.h"
#include "host/slab.h"
#include "host/zaripc.h"
#include "uimod.h"

struct zaripc {
    int unused;
};

/* A reply socket holding the one line the daemon answered. */
struct csock {
    const char *line;
    int closed;
};

static zaripc ipc;
static char last_command[64];
static unsigned commands_sent;
static zicmd_data_ready_fn pending_data_ready;
static void *pending_context;

/* What pidfile_read answers: -1 while no process runs. */
static int traced_process = -1;
static int strings_held;
static int failures;

static void log_line(const char *level, const char *format, va_list args)
{
    printf("%s: ", level);
    vprintf(format, args);
    putchar('\n');
}

int clogger__info(int context, const char *file, const char *function, int line, const char *format, ...)
{
    va_list args;
    (void)context, (void)file, (void)function, (void)line;
    va_start(args, format);
    log_line("info", format, args);
    va_end(args);
    return 0;
}

int clogger__err(int context, const char *file, const char *function, int line, const char *format, ...)
{
    va_list args;
    (void)context, (void)file, (void)function, (void)line;
    va_start(args, format);
    log_line("error", format, args);
    va_end(args);
    return 0;
}

zaripc *message_if_get_zaripc(void)
{
    return &ipc;
}

int zicmd_docommand(zaripc *channel, const char *endpoint, const char *command, int reserved_a,
                    zicmd_failed_fn failed, zicmd_data_ready_fn data_ready, int reserved_b, int reserved_c,
                    void *context)
{
    (void)failed;
    if (channel != &ipc || strcmp(endpoint, "meshd") != 0 || reserved_a || reserved_b || reserved_c)
        return -1;
    snprintf(last_command, sizeof last_command, "%s", command);
    commands_sent++;
    pending_data_ready = data_ready;
    pending_context = context;
    return 0;
}

int csock_getline(csock *sock, char **line)
{
    *line = (char *)sock->line;
    return 1;
}

int csock_close(csock *sock, int flags)
{
    (void)flags;
    sock->closed = 1;
    return 0;
}

int pidfile_read(const char *path)
{
    return strcmp(path, "/var/run/capture_topology_trace.pid") == 0 ? traced_process : -1;
}

char *slab_dstrdup(const char *text, const char *file, int line)
{
    char *copy = malloc(strlen(text) + 1);
    (void)file, (void)line;
    if (copy == NULL)
        return NULL;
    strings_held++;
    return strcpy(copy, text);
}

int slab_cbcontext_free(void *pointer, const char *file, int line)
{
    (void)file, (void)line;
    strings_held--;
    free(pointer);
    return 0;
}

static void check(int holds, const char *what)
{
    printf("%s: %s\n", holds ? "ok" : "FAIL", what);
    if (!holds)
        failures++;
}

/* The daemon's answer to the last command sent; the module must close the socket. */
static void answer(const char *line)
{
    csock sock = {line, 0};
    pending_data_ready(&sock, pending_context);
    check(sock.closed, "the reply socket is closed");
}

/* A text of getValue or getName, copied and given back through freeString. */
static const char *fetch(const UIMod_Ops *ops, int (*operation)(void *, void *, char **), uintptr_t id)
{
    static char copy[64];
    char *text = NULL;
    if (operation(NULL, (void *)id, &text) != 0 || text == NULL)
        return "(failed)";
    snprintf(copy, sizeof copy, "%s", text);
    ops->freeString(NULL, text);
    return copy;
}

static int is(const char *text, const char *expected)
{
    return strcmp(text, expected) == 0;
}

/* The entries that only give a fixed result or return, each called once. */
static void check_hooks(const UIMod_Ops *ops)
{
    const struct {
        int (*hook)(void *);
        int result;
    } hooks[] = {{ops->hookA, -1}, {ops->hookB, -1}, {ops->hookC, -1}, {ops->hookE, 0},
                 {ops->hookF, -2}, {ops->hookG, -2}, {ops->hookH, 0},  {ops->hookI, 0}};
    int all_hold = 1;
    size_t i;

    for (i = 0; i < sizeof hooks / sizeof hooks[0]; i++)
        all_hold &= hooks[i].hook(NULL) == hooks[i].result;
    ops->hookD(NULL);
    ops->hookJ(NULL);
    ops->hookK(NULL);
    check(all_hold, "hooks A to C give -1, E 0, F and G -2, H and I 0; D, J and K return");
}

static void run(const UIMod_Ops *ops)
{
    static const char query[] = "ldap ldap show_loop_prevention_enabled";
    char write_disabled[] = "1", write_bad[] = "3";
    uint32_t id = 0;

    check(ops->init(NULL) == 0 && commands_sent == 1 && is(last_command, query), "init sends the query");
    check(is(fetch(ops, ops->getValue, 1), "0") && commands_sent == 2,
          "read of id 1 while unknown: 0, and the query is sent again");
    answer("1");
    check(is(fetch(ops, ops->getValue, 1), "2") && commands_sent == 2,
          "after reply 1, read of id 1: 2 from the cache, nothing sent");
    check(ops->setValue(NULL, (void *)1, write_disabled) == 0 && commands_sent == 3 &&
              is(last_command, "ldap ldap set_loop_prevention_enabled 0"),
          "write of 1 sends the set command");
    answer("0");
    check(is(fetch(ops, ops->getValue, 1), "1") && commands_sent == 3,
          "after reply 0, read of id 1: 1 from the cache");
    check(ops->setValue(NULL, (void *)1, write_bad) == -1 && commands_sent == 3,
          "write of 3 is refused and sends nothing");

    traced_process = -1;
    check(is(fetch(ops, ops->getValue, 2), "0"), "read of id 2 without a process: 0");
    traced_process = 4242;
    check(is(fetch(ops, ops->getValue, 2), "1"), "read of id 2 with a process: 1");

    check(is(fetch(ops, ops->getName, 1), "loop_prevention_state") &&
              is(fetch(ops, ops->getName, 2), "capture_topology_trace_is_running"),
          "names of ids 1 and 2");
    check(ops->getFirstId(NULL, 0, &id) == 0 && id == 1 && ops->getNextId(NULL, 1, &id) == 0 && id == 2 &&
              ops->getNextId(NULL, 2, &id) == -1,
          "ids walk 1, 2, end");
    check(ops->checkId(NULL, 2, &id) == 0 && id == 1 && ops->checkId(NULL, 3, &id) == -1,
          "checkId: id 2 is valid, id 3 is not");
    check_hooks(ops);
    check(ops->exit(NULL) == 0 && is(fetch(ops, ops->getValue, 1), "1") && commands_sent == 3,
          "exit gives 0, and the module still reads id 1 from the cache");
    check(strings_held == 0, "every string handed out came back");
}

int main(int argc, char **argv)
{
    static const uintptr_t unassigned_marker = 0xa5a5a5a5;
    MeshPlugin_Register_fn *register_module;
    UIMod_Ops ops;
    void *handle, *symbol;

    if (argc != 2) {
        fprintf(stderr, "usage: %s MODULE\n", argv[0]);
        return 2;
    }
    handle = dlopen(argv[1], RTLD_NOW);
    symbol = handle != NULL ? dlsym(handle, "MeshPlugin_Register") : NULL;
    if (symbol == NULL) {
        printf("not loaded: %s\n", dlerror());
        return 2;
    }
    memcpy(&register_module, &symbol, sizeof symbol);

    memset(&ops, 0, sizeof ops);
    ops.unassigned = unassigned_marker;
    check(register_module(&ops) == 0 && ops.module_name != NULL && is(ops.module_name, "meshd") &&
              ops.unassigned == unassigned_marker && ops.trailer == 1,
          "MeshPlugin_Register fills the table");
    if (failures == 0)
        run(&ops);
    return failures == 0 ? 0 : 1;
}
