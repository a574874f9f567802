// PID files: the first number in the file names the process, which runs if
// the kernel knows it.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "host/pidfile.h"
#include "host_services.h"

namespace {

std::string root;

}  // namespace

void desk::set_pid_root(std::string directory)
{
    root = std::move(directory);
}

extern "C" int pidfile_read(const char *path)
{
    std::FILE *file = std::fopen((root + path).c_str(), "r");
    if (file == nullptr)
        return -1;
    int pid = 0;
    int numbers = std::fscanf(file, "%d", &pid);
    std::fclose(file);
    if (numbers != 1 || pid <= 0)
        return -1;
    // EPERM: the process exists but belongs to someone else.
    if (kill(pid, 0) != 0 && errno != EPERM)
        return -1;
    return pid;
}
