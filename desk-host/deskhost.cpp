// deskhost: loads a module as the control manager does and serves walk, get,
// set and table requests through its entry table, one from the command line
// or a session of them from standard input, with a simulated mesh daemon
// behind the IPC; or inspects a module's file without loading it.
#include <cstdio>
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

// A file for the machine deskhost runs on is loaded too, as a request would
// load it, so that the verdict also holds what MeshPlugin_Register does.
void load_here(Inspection &inspection)
{
    if (!inspection.loadable_here)
        return;
    Module module;
    if (std::optional<std::string> failure = module.load(inspection.file)) {
        inspection.entries = "not filled: deskhost cannot load it";
        inspection.refusals.push_back(*failure);
        return;
    }
    std::string missing = module.missing_entries();
    if (missing.empty()) {
        inspection.entries = "every entry the host calls is filled";
        return;
    }
    inspection.entries = "MeshPlugin_Register left " + missing + " empty";
    inspection.refusals.push_back(inspection.entries);
}

int serve_inspect(const Options &options)
{
    const std::string &file = options.request.arguments.empty() ? options.module : options.request.arguments[0];
    RequestOutput out(options.format, request_name(options.request.kind));
    std::string error;
    std::optional<Inspection> inspection = inspect_file(file, error);
    if (!inspection) {
        report("%s", error.c_str());
        out.note("error", error);
        out.finish(false);
        return 1;
    }
    load_here(*inspection);
    out.inspection(*inspection);
    out.finish(inspection->refusals.empty());
    return inspection->refusals.empty() ? 0 : 1;
}

}  // namespace

}  // namespace desk

// Exit codes: 0 done, 1 the request failed, 2 bad usage.
int main(int argc, char **argv)
{
    // Line by line, so that output and log lines interleave as they happen.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    desk::Options options = desk::parse_command_line(argc, argv);
    desk::set_quiet(options.quiet);
    desk::set_verbose(options.verbose);
    if (options.request.kind == desk::Request::inspect)
        return desk::serve_inspect(options);

    desk::Module module;
    if (std::optional<std::string> failure = module.load(options.module)) {
        desk::report("%s", failure->c_str());
        return 1;
    }
    // Only the table can be shown of a module that left an entry empty.
    std::string missing = module.missing_entries();
    if (!missing.empty() && options.request.kind != desk::Request::table) {
        desk::report("MeshPlugin_Register left %s empty", missing.c_str());
        return 1;
    }
    desk::start_ipc(options.ipc);
    if (missing.empty()) {
        module.init();
        desk::run_until_idle();
    }
    int status = options.request.kind == desk::Request::session
                     ? desk::run_session(module, options.format)
                     : desk::serve(module, options.request, options.format);
    if (missing.empty())
        module.exit();
    desk::stop_ipc();
    return status;
}
