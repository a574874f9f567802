// Preloaded into deskhost, fails every mmap as a file system that cannot map
// files fails it.
#include <cerrno>
#include <sys/mman.h>

extern "C" void *mmap(void *, size_t, int, int, int, off_t) noexcept
{
    errno = ENODEV;
    return MAP_FAILED;
}
