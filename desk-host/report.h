// deskhost's own lines on standard error: reports every run shows, and the
// -v trace.
#ifndef DESK_HOST_REPORT_H
#define DESK_HOST_REPORT_H

namespace desk {

// With verbose on, trace() writes a line and every line of both carries the
// seconds since the start, so that the trace reads as a timeline.
void set_verbose(bool verbose);
// A line of the -v trace: "deskhost: [SECONDS] TEXT".
__attribute__((format(printf, 1, 2))) void trace(const char *format, ...);
// A line every run shows: "deskhost: TEXT", stamped as a trace line under -v.
__attribute__((format(printf, 1, 2))) void report(const char *format, ...);

}  // namespace desk

#endif
