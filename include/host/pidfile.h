/* PID files. */
#ifndef HOST_PIDFILE_H
#define HOST_PIDFILE_H

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Read the PID file at `path` (the caller's text) and check its process.
 * Returns exactly -1 when the process is not running, anything else when it is.
 */
int pidfile_read(const char *path);

#ifdef __cplusplus
}
#endif

#endif
