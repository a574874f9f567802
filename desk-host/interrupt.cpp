#include "interrupt.h"

#include <signal.h>

namespace desk {

namespace {

volatile sig_atomic_t interrupted = 0;

void remember(int)
{
    interrupted = 1;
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
    bool taken = interrupted != 0;
    interrupted = 0;
    return taken;
}

}  // namespace desk
