// The requests on a loaded module: walk, get, set and table.
#ifndef DESK_HOST_SERVE_H
#define DESK_HOST_SERVE_H

#include "format.h"
#include "module.h"
#include "request.h"

namespace desk {

// The exit status of a request whose value could not be known: a read that
// gave the module's unknown text, or none.
inline constexpr int status_unknown = 3;

// Serves `request` and returns its exit status: 0 done, 1 failed,
// status_unknown.
int serve(Module &module, const Request &request, Format format);

}  // namespace desk

#endif
