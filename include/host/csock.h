/* Reply sockets of the host's IPC. */
#ifndef HOST_CSOCK_H
#define HOST_CSOCK_H

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque: only the host looks inside. */
typedef struct csock csock;

/*
 * Read one line from `sock` into `*line`, without its line end.
 * Returns exactly 1 when a line was read; any other value means no line.
 * The line text belongs to the socket and is valid until csock_close.
 */
int csock_getline(csock *sock, char **line);

/* Close `sock`; `flags` is 0. Returns a host status that modules ignore. */
int csock_close(csock *sock, int flags);

#ifdef __cplusplus
}
#endif

#endif
