/*
 * The SIGINT handler only sets a flag; take_interrupt() reads and clears it, and the poll wrapper
 * consults it before waiting and after EINTR.
 */
#include "interrupt.h"

#include <errno.h>
#include <signal.h>
#include <time.h>

namespace desk {

namespace {

volatile sig_atomic_t interrupt_arrived = 0;

void remember(int)
{
    interrupt_arrived = 1;
}

}  // namespace

void catch_interrupts()
{
    struct sigaction action {};
    action.sa_handler = remember;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: the read or poll under way returns EINTR.
    sigaction(SIGINT, &action, nullptr);
}

bool take_interrupt()
{
    bool taken = interrupt_arrived != 0;
    interrupt_arrived = 0;
    return taken;
}

int poll_unless_interrupted(pollfd *watched, nfds_t count, int timeout_ms, bool &interrupted)
{
    sigset_t held, previous;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigprocmask(SIG_BLOCK, &held, &previous);
    int result = 0;
    interrupted = take_interrupt();
    if (!interrupted) {
        // 1500 ms becomes 1 s plus 500000000 ns.
        timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
        // Restores the caller's mask and starts waiting in one atomic step, so a SIGINT held since
        // the check ends the wait with EINTR.
        result = ppoll(watched, count, &limit, &previous);
        if (result < 0 && errno == EINTR)
            interrupted = take_interrupt();
    }
    // Callers read errno after -1, so restoring the mask must not change it.
    int poll_errno = errno;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = poll_errno;
    return result;
}

}  // namespace desk
