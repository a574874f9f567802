// The least module for the target, built by the desk's cross compiler, so
// that inspect's verdict can be checked on the desk. It imports one host
// function. Built with NO_REGISTER it exports nothing; with EXTRA_EXPORT it
// exports a second function; with IMPORT_MALLOC it also imports malloc, and
// with WEAK_IMPORT it references __gmon_start__ weakly, as the C run time's
// start files do;
// with FP_ABI_ANY it declares the FP ABI "any", as the firmware module does.
// Built with -fstack-protector-all it imports the stack protector's guard,
// which glibc for MIPS keeps in its loader.
#include <cstddef>

extern "C" char *slab_dstrdup(const char *text, const char *file, int line);
#ifdef IMPORT_MALLOC
extern "C" void *malloc(size_t size);
#endif
#ifdef WEAK_IMPORT
extern "C" __attribute__((weak)) void __gmon_start__(void);
#endif

#ifdef FP_ABI_ANY
asm(".gnu_attribute 4, 0");
#endif

#ifndef NO_REGISTER
extern "C" __attribute__((visibility("default"))) int MeshPlugin_Register(void *)
{
#ifdef IMPORT_MALLOC
    if (malloc(1) == nullptr)
        return -1;
#endif
#ifdef WEAK_IMPORT
    if (__gmon_start__)
        __gmon_start__();
#endif
    return slab_dstrdup("", "", 0) != nullptr ? 0 : -1;
}
#endif

#ifdef EXTRA_EXPORT
extern "C" __attribute__((visibility("default"))) int extra_entry(void)
{
    return 0;
}
#endif
