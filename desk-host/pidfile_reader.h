// The host's PID-file reader (pidfile_read) as deskhost provides it.
#ifndef DESK_HOST_PIDFILE_READER_H
#define DESK_HOST_PIDFILE_READER_H

#include <string>

namespace desk {

// pidfile_read looks up every path under this directory; "" is the real root.
void set_pid_root(std::string root);

}  // namespace desk

#endif
