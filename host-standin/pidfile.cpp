// PID files: answers what the test scripted and records every path asked.
#include "host/pidfile.h"
#include "registry.h"

extern "C" int pidfile_read(const char *path)
{
    standin::detail::Serviced serviced(__func__, path);
    serviced->pidfile_paths.emplace_back(path);
    return serviced->pidfile_result;
}

void standin::set_pidfile_result(int result)
{
    detail::Locked locked;
    locked->pidfile_result = result;
}

std::vector<std::string> standin::pidfile_paths(size_t from)
{
    return detail::snapshot(&detail::State::pidfile_paths, from);
}
