/* The smallest module the firmware builds' checks read, built with a
 * system's flags for the faults planted in them (planted-faults.txt): it
 * takes the C++ run time's one-time guard, as the module does, and declares
 * that it uses no floating point. -DWITHOUT_CXX_RUNTIME leaves the guard
 * out, -DWITHOUT_FP_ABI the declaration; -DWITH_TEXT_RELOCATION puts an
 * address in its code, which the loader must relocate, and
 * -DWITH_INCOMPRESSIBLE_DATA 8 KiB that xz cannot compress in its data;
 * -DWITH_SOURCE_PATH keeps its source file's name as the flags map it. */
#ifndef WITHOUT_FP_ABI
__asm__(".gnu_attribute 4, 0");
#endif

int MeshPlugin_Register(void);

#ifdef WITH_INCOMPRESSIBLE_DATA
__asm__(".pushsection .rodata\n.set seed, 1\n.rept 2048\n"
        ".set seed, (seed * 1103515245 + 12345) & 0x7fffffff\n.word seed\n.endr\n.popsection");
#endif

#ifdef WITH_SOURCE_PATH
const char *const fixture_source = __FILE__;
#endif

#ifdef WITH_TEXT_RELOCATION
__asm__(".pushsection .text\n.word MeshPlugin_Register\n.popsection");
#endif

#ifdef WITHOUT_CXX_RUNTIME
int MeshPlugin_Register(void)
{
    return 1;
}
#else
int __cxa_guard_acquire(long long *guard);
void __cxa_guard_release(long long *guard);

static long long guard;
static int registered;

int MeshPlugin_Register(void)
{
    if (__cxa_guard_acquire(&guard)) {
        registered = 1;
        __cxa_guard_release(&guard);
    }
    return registered;
}
#endif
