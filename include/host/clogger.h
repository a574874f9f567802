/* Host logging. */
#ifndef HOST_CLOGGER_H
#define HOST_CLOGGER_H

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Log one message at information (clogger__info) or error (clogger__err)
 * level. `context` is 0 for modules; `file`, `function` and `line` name the
 * logging statement; `format` is a printf format followed by its arguments.
 * All texts stay the caller's and need to live only for the call.
 * Returns a host status that modules ignore.
 */
int clogger__info(int context, const char *file, const char *function, int line, const char *format, ...)
    __attribute__((format(printf, 5, 6)));
int clogger__err(int context, const char *file, const char *function, int line, const char *format, ...)
    __attribute__((format(printf, 5, 6)));

#ifdef __cplusplus
}
#endif

#endif
