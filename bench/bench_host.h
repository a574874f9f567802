// A host for measuring the module: every host function does the least the
// host's contract allows, so that a measured call costs the module's own
// work plus the string copy that any host pays. Single-threaded; no locks.
// Of the module's four hosts (docs/hosts.md) it is the only one that
// neither records (the stand-in) nor serves (deskhost).
#ifndef BENCH_BENCH_HOST_H
#define BENCH_BENCH_HOST_H

// Answers the last command the module sent with one reply line, as the host
// does when the mesh daemon's answer arrives. Returns 0, or -1 when nothing
// was sent yet.
int bench_host_answer(const char *line);

// The commands the module has handed to the IPC so far.
unsigned long bench_host_commands_sent(void);

// The text that the last slab_dstrdup call copied, at the caller's address.
const char *bench_host_last_copied_text(void);

#endif
