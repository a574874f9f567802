/* The host's IPC command channel. */
#ifndef HOST_ZARIPC_H
#define HOST_ZARIPC_H

#include "host/csock.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque: only the host looks inside. */
typedef struct zaripc zaripc;

/* Called when a command failed; `text` describes the failure and is the host's. */
typedef void (*zicmd_failed_fn)(zaripc *ipc, const char *text, void *context);
/* Called when a reply line can be read from `sock`. */
typedef void (*zicmd_data_ready_fn)(csock *sock, void *context);

/* Returns the process's IPC handle, or NULL when there is none. */
zaripc *message_if_get_zaripc(void);

/*
 * Send `command` to the IPC endpoint named `endpoint`. The host calls
 * `failed` or `data_ready` with `context` when the answer comes, possibly
 * before this call returns. Both texts stay the caller's and need to live
 * only for the call. `reserved_a` to `reserved_c` are 0.
 * Returns a negative number when the command was not accepted, zero or a
 * positive number when it was.
 */
int zicmd_docommand(zaripc *ipc, const char *endpoint, const char *command, int reserved_a,
                    zicmd_failed_fn failed, zicmd_data_ready_fn data_ready, int reserved_b, int reserved_c,
                    void *context);

#ifdef __cplusplus
}
#endif

#endif
