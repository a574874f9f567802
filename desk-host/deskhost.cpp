// deskhost: loads a module as the control manager does and serves walk, get,
// set and table requests through its entry table, one from the command line
// or a session of them from standard input, with a simulated mesh daemon
// behind the IPC; or inspects a module's file as the device's loader reads it.
// Of the module's four hosts (docs/hosts.md) it is the one with real host
// services, for a person on the desk and for the booted glibc device.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "elf_check.h"
#include "ipc.h"
#include "module.h"
#include "module_log.h"
#include "options.h"
#include "output.h"
#include "report.h"
#include "serve.h"
#include "session.h"

namespace desk {

namespace {

// Loads the file and writes what came of it to `result_fd`: 'F' and the
// failure, or 'L' and the entries left empty (nothing when all are filled).
[[noreturn]] void trial_load(const std::string &file, int result_fd)
{
    Module module;
    std::optional<std::string> failure = module.load(file);
    std::string result = failure ? 'F' + *failure : 'L' + module.missing_entries();
    for (size_t written = 0; written < result.size();) {
        ssize_t count = write(result_fd, result.data() + written, result.size() - written);
        if (count < 0 && errno != EINTR)
            break;
        written += count > 0 ? static_cast<size_t>(count) : 0;
    }
    _exit(0);  // the parent's buffered output is the parent's to write
}

// A file for the machine deskhost runs on is loaded too, as a request would
// load it, so that the verdict also holds what MeshPlugin_Register does. The
// load runs in a child process: a file that crashes the loader ends the
// child, and the inspection reports it.
void load_here(Inspection &inspection)
{
    if (!inspection.loadable_here)
        return;
    int ends[2];
    if (pipe(ends) != 0) {
        inspection.entries = "not checked: " + std::string(std::strerror(errno));
        return;
    }
    pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        trial_load(inspection.file, ends[1]);
    }
    close(ends[1]);
    if (child < 0) {
        inspection.entries = "not checked: " + std::string(std::strerror(errno));
        close(ends[0]);
        return;
    }
    std::string result;
    char buffer[512];
    for (ssize_t count; (count = read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (count > 0)
            result.append(buffer, static_cast<size_t>(count));
        else if (errno != EINTR)
            break;
    }
    close(ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status) || result.empty()) {
        std::string how = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) + " (" +
                                                    strsignal(WTERMSIG(status)) + ")"
                                              : "no result";
        inspection.refusals.push_back("loading it here ended with " + how);
        inspection.entries = "not filled: " + inspection.refusals.back();
        return;
    }
    std::string text = result.substr(1);
    if (result[0] == 'F') {
        inspection.entries = "not filled: deskhost cannot load it";
        inspection.refusals.push_back(text);
    } else if (text.empty()) {
        inspection.entries = "every entry the host calls is filled";
    } else {
        inspection.entries = "MeshPlugin_Register left " + text + " empty";
        inspection.refusals.push_back(inspection.entries);
    }
}

int serve_inspect(const Options &options)
{
    const std::string &file = options.request.arguments.empty() ? options.module
                                                                : options.request.arguments[0];
    std::string error;
    std::optional<Inspection> inspection = inspect_file(file, error);
    if (!inspection) {
        RequestOutput::failure(options.format, request_name(options.request.kind), error);
        return 1;
    }
    load_here(*inspection);
    RequestOutput out(options.format, request_name(options.request.kind));
    out.inspection(*inspection);
    out.finish(inspection->refusals.empty());
    return inspection->refusals.empty() ? 0 : 1;
}

// The module's requests: walk, get, set, table and session.
int serve_module(const Options &options)
{
    Module module;
    const char *request = request_name(options.request.kind);
    if (std::optional<std::string> failure = module.load(options.module)) {
        RequestOutput::failure(options.format, request, *failure);
        return 1;
    }
    // Only the table can be shown of a module that left an entry empty.
    std::string missing = module.missing_entries();
    if (!missing.empty() && options.request.kind != Request::table) {
        RequestOutput::failure(options.format, request, "MeshPlugin_Register left " + missing + " empty");
        return 1;
    }
    start_ipc(options.ipc);
    if (missing.empty()) {
        module.init();
        run_until_idle();
    }
    int status = options.request.kind == Request::session ? run_session(module, options.format)
                                                          : serve(module, options.request, options.format);
    if (missing.empty())
        module.exit();
    stop_ipc();
    return status;
}

// A descriptor 0, 1 or 2 the caller closed is opened on /dev/null, so that
// no pipe or socket of the daemon's takes its number. All three are opened
// for reading only: a session reads nothing, and what is written to a closed
// standard output fails as any write error does.
void make_standard_descriptors_safe()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // open() takes the lowest free number, which is fd.
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF && open("/dev/null", O_RDONLY) != fd)
            _exit(1);
    }
}

}  // namespace

}  // namespace desk

// Exit codes: 0 done, 1 the request failed, 2 bad usage, 3 (status_unknown)
// a read did not give the value.
int main(int argc, char **argv)
{
    desk::make_standard_descriptors_safe();
    // Line by line, so that output and log lines interleave as they happen.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    desk::Options options = desk::parse_command_line(argc, argv);
    desk::set_quiet(options.quiet);
    desk::set_verbose(options.verbose);
    int status = options.request.kind == desk::Request::inspect ? desk::serve_inspect(options)
                                                                : desk::serve_module(options);
    if (!desk::flush_output() && status == 0)
        status = 1;
    return status;
}
