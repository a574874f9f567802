// A module whose loading crashes: its constructor, which the dynamic loader
// runs before anyone can call MeshPlugin_Register, raises SIGSEGV, as a
// damaged relocation would make the loader do.
#include <signal.h>

#include "uimod.h"

__attribute__((constructor)) static void crash_on_load()
{
    raise(SIGSEGV);
}

extern "C" __attribute__((visibility("default"))) int MeshPlugin_Register(UIMod_Ops *)
{
    return 0;
}
