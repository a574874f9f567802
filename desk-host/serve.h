// The requests on a loaded module: walk, get, set and table.
#ifndef DESK_HOST_SERVE_H
#define DESK_HOST_SERVE_H

#include "module.h"
#include "options.h"
#include "request.h"

namespace desk {

// Serves `request` and returns its exit status: 0 done, 1 failed.
int serve(Module &module, const Request &request, Format format);

}  // namespace desk

#endif
