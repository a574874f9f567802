// A module that breaks the linkage rules with each kind of symbol: a second
// exported function and an exported data object, a heap allocation and a
// weak reference to a function the host does not list; and with a text
// relocation, an address word in its code. The linkage check must reject
// it, and the firmware's size check too: the data object alone is larger
// than the whole module may be.
#include <cstdlib>

extern "C" __attribute__((weak)) void unlisted_hook(void);

extern "C" {
extern __attribute__((visibility("default"))) const char extra_object[8192];
const char extra_object[8192] = {1};
}

asm(".pushsection .text\n.dc.a extra_object\n.popsection");

extern "C" __attribute__((visibility("default"))) int MeshPlugin_Register(void *)
{
    return 0;
}

extern "C" __attribute__((visibility("default"))) void *extra_entry(std::size_t size)
{
    if (unlisted_hook)
        unlisted_hook();
    return std::malloc(size);
}
