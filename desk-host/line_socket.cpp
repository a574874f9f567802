/*
 * Frames a line and loops until the socket has accepted it whole.
 */
#include "line_socket.h"

#include <sys/socket.h>

#include <cerrno>
#include <string>

bool send_line(int fd, std::string_view line)
{
    std::string framed(line);
    framed += '\n';
    size_t sent = 0;
    while (sent < framed.size()) {
        ssize_t n = send(fd, framed.data() + sent, framed.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // If 3 of 5 bytes went out, the next pass sends the last 2.
        sent += static_cast<size_t>(n);
    }
    return true;
}
