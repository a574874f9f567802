// A shared object that loads but is no module: it lacks MeshPlugin_Register.
extern "C" __attribute__((visibility("default"))) int MeshPlugin_Unregister(void *)
{
    return 0;
}
