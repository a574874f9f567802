// Ctrl-C in a session on a terminal: it cancels the line being typed or the
// wait under way instead of ending the session and its module's cache.
#ifndef DESK_HOST_INTERRUPT_H
#define DESK_HOST_INTERRUPT_H

namespace desk {

// From now on SIGINT interrupts the read or the poll it arrives in and is
// remembered, instead of ending deskhost.
void catch_interrupts();

// Whether SIGINT arrived since the last call.
bool take_interrupt();

}  // namespace desk

#endif
