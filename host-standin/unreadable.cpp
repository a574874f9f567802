// A page that faults when read, for the arguments a module must leave alone.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "standin.h"

void *standin::unreadable(uintptr_t offset)
{
    static const auto page_size = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    static char *const page = [] {
        void *mapped = mmap(nullptr, page_size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            std::perror("standin: mmap of the unreadable page");
            std::abort();
        }
        return static_cast<char *>(mapped);
    }();
    return page + offset % page_size;
}
