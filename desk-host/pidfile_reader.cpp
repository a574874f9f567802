// PID files: the first number in the file names the process, which runs if
// the kernel knows it. A number no process can have is no PID. The -v trace
// shows each lookup: the path, the PID read and the result.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "host/pidfile.h"
#include "pidfile_reader.h"
#include "report.h"

namespace {

std::string root;

// The leading number of `text` after blanks, as a PID: nothing when there is
// none or it is out of range. `cut` says that the file goes on after
// `text`, so that a number at its end may go on too.
std::optional<int> pid_in(std::string_view text, bool cut)
{
    size_t start = text.find_first_not_of(" \t\n");
    if (start == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(start);
    int pid = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (failure != std::errc() || pid <= 0 || (cut && end == text.data() + text.size()))
        return std::nullopt;
    return pid;
}

}  // namespace

void desk::set_pid_root(std::string directory)
{
    root = std::move(directory);
}

extern "C" int pidfile_read(const char *path)
{
    std::string file_name = root + path;
    // Not blocking: a FIFO must not hold the read up before it is refused.
    int fd = open(file_name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        desk::trace("pidfile: \"%s\": cannot open: %s; returns -1", file_name.c_str(), std::strerror(errno));
        return -1;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        desk::report("pidfile: \"%s\": not a regular file; returns -1", file_name.c_str());
        return -1;
    }
    // A page: more than any PID file holds before its number ends.
    char text[4096];
    ssize_t length = read(fd, text, sizeof text);
    close(fd);
    size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    std::optional<int> pid = pid_in({text, size}, size == sizeof text);
    if (!pid) {
        desk::trace("pidfile: \"%s\": no PID in it; returns -1", file_name.c_str());
        return -1;
    }
    // EPERM: the process exists but belongs to someone else.
    if (kill(*pid, 0) != 0 && errno != EPERM) {
        desk::trace("pidfile: \"%s\": PID %d, no such process; returns -1", file_name.c_str(), *pid);
        return -1;
    }
    desk::trace("pidfile: \"%s\": PID %d, running; returns %d", file_name.c_str(), *pid, *pid);
    return *pid;
}
