// The line framing both ends of a daemon connection speak: one text line,
// ended by '\n'.
#ifndef DESK_HOST_LINE_SOCKET_H
#define DESK_HOST_LINE_SOCKET_H

#include <string_view>

// Sends `line` and its line end on `fd`, retrying short writes and EINTR,
// without raising SIGPIPE. Returns false when the peer has gone.
bool send_line(int fd, std::string_view line);

#endif
