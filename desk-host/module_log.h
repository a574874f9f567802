// The module's log lines (clogger__info, clogger__err): one line on standard
// error for each message, led by its level.
#ifndef DESK_HOST_MODULE_LOG_H
#define DESK_HOST_MODULE_LOG_H

namespace desk {

// Module log lines go to standard error unless quiet.
void set_quiet(bool quiet);

}  // namespace desk

#endif
