// Host strings: plain heap copies.
#include <cstdlib>
#include <cstring>

#include "host/slab.h"

extern "C" char *slab_dstrdup(const char *text, const char *, int)
{
    // strdup() must not be given null, so null passes through; slab_cbcontext_free() releases the
    // copy.
    return text != nullptr ? strdup(text) : nullptr;
}

extern "C" int slab_cbcontext_free(void *pointer, const char *, int)
{
    std::free(pointer);
    return 0;
}
