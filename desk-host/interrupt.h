// Ctrl-C in a session on a terminal: it cancels the line being typed or the
// wait under way instead of ending the session and its module's cache.
#ifndef DESK_HOST_INTERRUPT_H
#define DESK_HOST_INTERRUPT_H

#include <poll.h>

namespace desk {

// From now on SIGINT interrupts the read or the poll it arrives in and is
// remembered, instead of ending deskhost.
void catch_interrupts();

// Whether SIGINT arrived since the last call.
bool take_interrupt();

// poll(), unless SIGINT arrived since the last take_interrupt() or arrives
// during it: then `interrupted` is set and the result is -1 (EINTR) or 0.
// SIGINT is held from the check until the poll lets it in, so none is lost
// in between.
int poll_unless_interrupted(pollfd *watched, nfds_t count, int timeout_ms, bool &interrupted);

}  // namespace desk

#endif
