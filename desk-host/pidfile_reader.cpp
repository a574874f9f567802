// PID files: the first number in the file names the process, which runs if
// the kernel knows it. The -v trace shows each lookup: the path, the PID
// read and the result.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/pidfile.h"
#include "pidfile_reader.h"
#include "report.h"

namespace {

std::string root;

}  // namespace

void desk::set_pid_root(std::string directory)
{
    root = std::move(directory);
}

extern "C" int pidfile_read(const char *path)
{
    std::string file_name = root + path;
    std::FILE *file = std::fopen(file_name.c_str(), "r");
    if (file == nullptr) {
        desk::trace("pidfile: \"%s\": cannot open: %s; returns -1", file_name.c_str(), std::strerror(errno));
        return -1;
    }
    int pid = 0;
    int numbers = std::fscanf(file, "%d", &pid);
    std::fclose(file);
    if (numbers != 1 || pid <= 0) {
        desk::trace("pidfile: \"%s\": no PID in it; returns -1", file_name.c_str());
        return -1;
    }
    // EPERM: the process exists but belongs to someone else.
    if (kill(pid, 0) != 0 && errno != EPERM) {
        desk::trace("pidfile: \"%s\": PID %d, no such process; returns -1", file_name.c_str(), pid);
        return -1;
    }
    desk::trace("pidfile: \"%s\": PID %d, running; returns %d", file_name.c_str(), pid, pid);
    return pid;
}
