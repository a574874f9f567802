// Logging: every message is recorded with its level, its tag arguments and
// its fully formatted text.
#include <cstdarg>
#include <cstdio>

#include "host/clogger.h"
#include "registry.h"

namespace {

// Formats in two passes: the first only measures, the second writes. The first pass works on a
// copy because vsnprintf uses up the argument list it is given. A negative length, meaning a
// formatting error, gives an empty text.
__attribute__((format(printf, 1, 0))) std::string format_message(const char *format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return {};
    // vsnprintf also writes a terminating NUL, so the string gets one character more and drops it
    // afterwards: "%d" with 42 measures 2, allocates 3 and ends as "42".
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.pop_back();
    return text;
}

// `logger` is the host function called, `function` the caller's tag.
__attribute__((format(printf, 7, 0))) void record(const char *logger, standin::Level level, int context,
                                                  const char *file, const char *function, int line,
                                                  const char *format, va_list args)
{
    std::string text = format_message(format, args);
    // The text is copied into the call record here and moved into the log entry below, so the move
    // has to come last.
    standin::detail::Serviced serviced(logger, text);
    serviced->logs.push_back({level, context, file, function, line, format, std::move(text)});
}

}  // namespace

extern "C" int clogger__info(int context, const char *file, const char *function, int line,
                             const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // __func__ is passed from here so that the call is recorded under the host function's name,
    // not under record().
    record(__func__, standin::Level::info, context, file, function, line, format, args);
    va_end(args);
    return 0;
}

extern "C" int clogger__err(int context, const char *file, const char *function, int line, const char *format,
                            ...)
{
    va_list args;
    va_start(args, format);
    record(__func__, standin::Level::error, context, file, function, line, format, args);
    va_end(args);
    return 0;
}

std::vector<standin::LogEntry> standin::logs(size_t from)
{
    return detail::snapshot(&detail::State::logs, from);
}
