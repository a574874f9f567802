// The design the module's cache replaces: every read of value id 1 asks the
// mesh daemon over a local socket and waits for its line.
#ifndef BENCH_DAEMON_QUERY_H
#define BENCH_DAEMON_QUERY_H

#include "mesh_daemon.h"

// One read as that design would do it: a connection to `daemon`, the query,
// the reply line, and the value's text ("0", "1" or "2") copied into host
// memory, which the caller releases with slab_cbcontext_free. NULL when the
// exchange or the copy failed.
char *read_by_query(mesh_daemon::Daemon &daemon);

#endif
