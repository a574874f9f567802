// A module whose MeshPlugin_Register fills every entry the host calls but
// getValue.
#include <cstdint>

#include "uimod.h"

namespace {

int succeed(void *)
{
    return 0;
}

// Fails without writing the id, and stands in for both getFirstId and getNextId.
int no_id(void *, uintptr_t, uint32_t *)
{
    return -1;
}

int no_text(void *, void *, char **)
{
    return -1;
}

int refuse(void *, void *, char *)
{
    return -1;
}

int release(void *, char *)
{
    return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int MeshPlugin_Register(UIMod_Ops *ops)
{
    ops->module_name = "broken";
    ops->init = succeed;
    ops->exit = succeed;
    ops->getFirstId = no_id;
    ops->getNextId = no_id;
    ops->getName = no_text;
    ops->setValue = refuse;
    ops->freeString = release;
    // Registration reports success all the same, so the gap shows only in ops itself, not in this
    // result.
    return 0;
}
