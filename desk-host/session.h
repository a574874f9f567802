// A session: requests from standard input, one a line, on one module and
// one cache.
#ifndef DESK_HOST_SESSION_H
#define DESK_HOST_SESSION_H

#include "format.h"
#include "module.h"

namespace desk {

// Serves every line until the end of the input or quit. Blank lines and
// lines starting with '#' are skipped. Returns the highest status of its
// lines: 0 when every request succeeded, 1 when one failed, 2 when a line was
// not understood, status_unknown (serve.h) when a read did not give the
// value.
int run_session(Module &module, Format format);

}  // namespace desk

#endif
