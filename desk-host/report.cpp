// deskhost's own lines on standard error: reports, and the -v trace.
#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "report.h"

namespace {

using Clock = std::chrono::steady_clock;

// Set during static initialization, so the stamps count from about program start. A steady clock
// keeps them from jumping when the system time is changed.
const Clock::time_point started = Clock::now();
bool verbose = false;

__attribute__((format(printf, 1, 0))) void print(const char *format, va_list args)
{
    std::fputs("deskhost: ", stderr);
    // Reports pass through here too, so with -v they carry the stamp and line up with the trace.
    if (verbose) {
        std::chrono::duration<double> since = Clock::now() - started;
        std::fprintf(stderr, "[%.3f] ", since.count());
    }
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

}  // namespace

void desk::set_verbose(bool on)
{
    verbose = on;
}

void desk::trace(const char *format, ...)
{
    if (!verbose)
        return;
    va_list args;
    va_start(args, format);
    print(format, args);
    va_end(args);
}

// Unlike trace, this prints whether or not -v is on.
void desk::report(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    print(format, args);
    va_end(args);
}
