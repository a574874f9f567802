/*
 * The C++ run time's one-time guard, for a host that provides it itself: a
 * module built with MESH_LINK_CXX_RUNTIME=OFF imports these two from the
 * program that loads it. This host runs one thread, so the guard needs only
 * its first byte, "done", which the module reads before it calls here.
 */
#include <stdint.h>

int __cxa_guard_acquire(uint64_t *guard);
void __cxa_guard_release(uint64_t *guard);

int __cxa_guard_acquire(uint64_t *guard)
{
    return *(uint8_t *)guard == 0;
}

void __cxa_guard_release(uint64_t *guard)
{
    *(uint8_t *)guard = 1;
}
