// A module that breaks the linkage rules: a second export and a heap
// allocation. The linkage check must reject it.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int MeshPlugin_Register(void *)
{
    return 0;
}

extern "C" __attribute__((visibility("default"))) void *extra_entry(std::size_t size)
{
    return std::malloc(size);
}
