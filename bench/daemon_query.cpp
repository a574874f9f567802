#include "daemon_query.h"

#include <string.h>
#include <unistd.h>

#include "host/slab.h"

namespace {

constexpr char query_line[] = "ldap ldap show_loop_prevention_enabled\n";

// Reads up to the line end or the end of the connection; false on an error
// or a line longer than `size` - 1.
bool read_line(int fd, char *line, size_t size)
{
    size_t length = 0;
    while (length + 1 < size) {
        ssize_t got = read(fd, line + length, size - 1 - length);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        length += static_cast<size_t>(got);
        if (memchr(line, '\n', length) != nullptr)
            break;
    }
    line[length] = '\0';
    line[strcspn(line, "\n")] = '\0';
    return length + 1 < size;
}

}  // namespace

char *read_by_query(mesh_daemon::Daemon &daemon)
{
    int fd = daemon.connect();
    if (fd < 0)
        return nullptr;
    char line[16];
    bool answered = write(fd, query_line, sizeof query_line - 1) ==
                        static_cast<ssize_t>(sizeof query_line - 1) &&
                    read_line(fd, line, sizeof line);
    close(fd);
    if (!answered)
        return nullptr;
    // The daemon's flag is one below the value's text.
    const char *text = strcmp(line, "1") == 0 ? "2" : strcmp(line, "0") == 0 ? "1" : "0";
    return slab_dstrdup(text, __FILE__, __LINE__);
}
