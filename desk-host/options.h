// deskhost's command line: its options and the request they go with.
#ifndef DESK_HOST_OPTIONS_H
#define DESK_HOST_OPTIONS_H

#include <string>

#include "format.h"
#include "ipc.h"
#include "request.h"

namespace desk {

struct Options {
    std::string module;  // the module just built unless -m names one
    IpcSettings ipc;
    bool quiet = false;
    bool verbose = false;
    Format format = Format::text;
    Request request;
};

// Options may come before and after the request; "--" ends them. Prints
// --help and exits 0; on bad usage prints one line and exits 2.
Options parse_command_line(int argc, char **argv);

}  // namespace desk

#endif
