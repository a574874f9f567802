// Logging: one line on standard error for each message, led by its level.
#include <cstdarg>
#include <cstdio>

#include "host/clogger.h"
#include "module_log.h"

namespace {

// One switch for both levels: when it is set, error lines are dropped as well as info lines.
bool quiet = false;

// The 0 in the attribute says that the arguments come as a va_list, so the compiler checks the
// format string alone. The result is 0 even when the line is dropped or a write fails.
__attribute__((format(printf, 2, 0))) int print(const char *level, const char *format, va_list args)
{
    if (quiet)
        return 0;
    std::fprintf(stderr, "%s: ", level);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    return 0;
}

}  // namespace

void desk::set_quiet(bool silenced)
{
    quiet = silenced;
}

extern "C" int clogger__info(int, const char *, const char *, int, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int result = print("info", format, args);
    va_end(args);
    return result;
}

extern "C" int clogger__err(int, const char *, const char *, int, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int result = print("error", format, args);
    va_end(args);
    return result;
}
