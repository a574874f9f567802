// The least module for the target, built by the desk's cross compiler, so
// that inspect's verdict can be checked on the desk. It imports one host
// function. Built with NO_REGISTER it exports nothing; with EXTRA_EXPORT it
// exports a second function.
extern "C" char *slab_dstrdup(const char *text, const char *file, int line);

#ifndef NO_REGISTER
extern "C" __attribute__((visibility("default"))) int MeshPlugin_Register(void *)
{
    return slab_dstrdup("", "", 0) != nullptr ? 0 : -1;
}
#endif

#ifdef EXTRA_EXPORT
extern "C" __attribute__((visibility("default"))) int extra_entry(void)
{
    return 0;
}
#endif
