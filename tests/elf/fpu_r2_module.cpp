// The module with one object added that breaks the code rules: it computes in
// double, so it holds FPU instructions and declares hard float, and it is
// built for release 2 (-march=mips32r2), where a byte swap is wsbh and rotr
// and a sign extension is seb; its build aligns its segments for 4 KiB pages
// only (-z max-page-size=0x1000). The code check must reject it, and a
// soft-float loader must refuse it. MeshPlugin_Register comes from the real
// module, which this one names as needed, so it runs wherever it is loaded.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) double scaled(double value, double factor)
{
    return value * factor;
}

extern "C" __attribute__((visibility("default"))) std::uint32_t swapped(std::uint32_t word)
{
    return __builtin_bswap32(word);
}

extern "C" __attribute__((visibility("default"))) int sign_extended(int word)
{
    return static_cast<signed char>(word);
}
