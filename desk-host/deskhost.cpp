// deskhost: loads a module as the control manager does and serves walk, get,
// set and table requests through its entry table, with a simulated mesh
// daemon behind the IPC.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_services.h"
#include "module.h"

namespace {

constexpr char usage[] =
    "usage: deskhost [options] walk | get NAME|ID | set NAME|ID VALUE | table\n"
    "  -m, --module FILE    the module to load (default: " DESKHOST_DEFAULT_MODULE ")\n"
    "  -d, --daemon MODES   how commands fare, one mode for each command in turn,\n"
    "                       separated by commas; the last mode stays:\n"
    "                         flag     the daemon keeps a flag, initially 1: a query\n"
    "                                  gets it, a set stores it and answers with it\n"
    "                         0, 1     the daemon answers that line\n"
    "                         garbage  the daemon answers a line the module rejects\n"
    "                         silent   the daemon never answers (see --timeout)\n"
    "                         fail     the daemon closes without an answer\n"
    "                         down     no daemon: the command is not accepted\n"
    "                         noipc    no IPC handle for the module\n"
    "                       (default: flag)\n"
    "  -n, --no-ipc         no IPC handle at all, as --daemon noipc\n"
    "  -r, --root DIR       look up PID files under DIR instead of /\n"
    "  -t, --timeout MS     how long an answer may take (default 1000)\n"
    "  -v, --verbose        trace every command on standard error\n"
    "  -q, --quiet          no module log lines\n";

struct Options {
    std::string module = DESKHOST_DEFAULT_MODULE;
    desk::IpcSettings ipc;
    bool quiet = false;
    std::vector<std::string> request;
};

// Exit codes: 0 done, 1 the request failed, 2 bad usage.
[[noreturn]] void die(int code, const std::string &message)
{
    std::fprintf(stderr, "deskhost: %s\n", message.c_str());
    std::exit(code);
}

std::optional<desk::CommandMode> parse_mode(std::string_view name)
{
    using desk::CommandMode;
    using mesh_daemon::Behaviour;
    static const struct {
        const char *name;
        CommandMode mode;
    } modes[] = {
        {"flag", {CommandMode::to_daemon, Behaviour::keep_flag}},
        {"0", {CommandMode::to_daemon, Behaviour::answer_0}},
        {"1", {CommandMode::to_daemon, Behaviour::answer_1}},
        {"garbage", {CommandMode::to_daemon, Behaviour::answer_garbage}},
        {"silent", {CommandMode::to_daemon, Behaviour::silent}},
        {"fail", {CommandMode::to_daemon, Behaviour::fail}},
        {"down", {CommandMode::daemon_down, Behaviour::keep_flag}},
        {"noipc", {CommandMode::no_handle, Behaviour::keep_flag}},
    };
    for (const auto &known : modes) {
        if (name == known.name)
            return known.mode;
    }
    return std::nullopt;
}

std::vector<desk::CommandMode> parse_modes(std::string_view list)
{
    std::vector<desk::CommandMode> modes;
    for (;;) {
        size_t comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        std::optional<desk::CommandMode> mode = parse_mode(name);
        if (!mode)
            die(2, "unknown daemon mode '" + std::string(name) +
                       "' (flag, 0, 1, garbage, silent, fail, down, noipc)");
        modes.push_back(*mode);
        if (comma == std::string_view::npos)
            return modes;
        list.remove_prefix(comma + 1);
    }
}

Options parse(int argc, char **argv)
{
    static const option long_options[] = {
        {"module", required_argument, nullptr, 'm'}, {"daemon", required_argument, nullptr, 'd'},
        {"no-ipc", no_argument, nullptr, 'n'},       {"root", required_argument, nullptr, 'r'},
        {"timeout", required_argument, nullptr, 't'}, {"verbose", no_argument, nullptr, 'v'},
        {"quiet", no_argument, nullptr, 'q'},         {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    Options options;
    opterr = 0;  // our own one-line messages instead of getopt's
    int option;
    while ((option = getopt_long(argc, argv, "+m:d:nr:t:vqh", long_options, nullptr)) != -1) {
        switch (option) {
        case 'm':
            options.module = optarg;
            break;
        case 'd':
            options.ipc.modes = parse_modes(optarg);
            break;
        case 'n':
            options.ipc.modes = parse_modes("noipc");
            break;
        case 'r':
            desk::set_pid_root(optarg);
            break;
        case 't': {
            char *end = nullptr;
            long ms = std::strtol(optarg, &end, 10);
            if (*optarg == '\0' || *end != '\0' || ms <= 0 || ms > 60000)
                die(2, std::string("bad timeout '") + optarg + "' (1 to 60000 ms)");
            options.ipc.timeout_ms = static_cast<int>(ms);
            break;
        }
        case 'v':
            options.ipc.verbose = true;
            break;
        case 'q':
            options.quiet = true;
            break;
        case 'h':
            std::fputs(usage, stdout);
            std::exit(0);
        default:
            die(2, std::string("bad option '") + argv[optind - 1] + "'; see deskhost --help");
        }
    }
    options.request.assign(argv + optind, argv + argc);

    static const struct {
        const char *command;
        size_t arguments;
        const char *form;
    } commands[] = {{"walk", 0, "walk"}, {"get", 1, "get NAME|ID"},
                    {"set", 2, "set NAME|ID VALUE"}, {"table", 0, "table"}};
    if (options.request.empty())
        die(2, "no request given; see deskhost --help");
    for (const auto &known : commands) {
        if (options.request[0] != known.command)
            continue;
        if (options.request.size() != known.arguments + 1)
            die(2, std::string("usage: deskhost [options] ") + known.form);
        return options;
    }
    die(2, "unknown request '" + options.request[0] + "' (walk, get, set, table)");
}

// Every request is followed by a turn of the event loop, as on the device,
// so that the answers to what it sent arrive before the next one.
void print_value_line(desk::Module &module, uint32_t id)
{
    desk::Module::Text name = module.name(id);
    desk::Module::Text value = module.value(id);
    desk::run_until_idle();
    std::string shown_name = name.result == 0 ? name.text : "(getName " + std::to_string(name.result) + ")";
    std::string shown_value = value.result == 0 ? value.text : "(getValue " + std::to_string(value.result) + ")";
    std::printf("%u %s %s\n", id, shown_name.c_str(), shown_value.c_str());
}

uint32_t resolve(desk::Module &module, const std::string &wanted)
{
    bool numeric = !wanted.empty() && wanted.find_first_not_of("0123456789") == std::string::npos;
    for (uint32_t id : module.ids()) {
        if (numeric ? std::to_string(id) == wanted : module.name(id).text == wanted)
            return id;
    }
    die(1, numeric ? "no value with id " + wanted : "no value named '" + wanted + "'");
}

int serve(desk::Module &module, const std::vector<std::string> &request)
{
    const std::string &command = request[0];
    if (command == "walk") {
        for (uint32_t id : module.ids())
            print_value_line(module, id);
        return 0;
    }
    if (command == "get") {
        uint32_t id = resolve(module, request[1]);
        print_value_line(module, id);
        return 0;
    }
    if (command == "set") {
        uint32_t id = resolve(module, request[1]);
        int result = module.set(id, request[2]);
        std::printf("setValue: %d\n", result);
        desk::run_until_idle();
        print_value_line(module, id);
        return result == 0 ? 0 : 1;
    }
    for (const desk::Module::Field &field : module.table())
        std::printf("%2d %-11s %s\n", field.index, field.name, field.content.c_str());
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    // Line by line, so that output and log lines interleave as they happen.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options = parse(argc, argv);
    desk::set_quiet(options.quiet);

    desk::Module module;
    if (std::optional<std::string> failure = module.load(options.module))
        die(1, *failure);
    desk::start_ipc(options.ipc);
    module.init();
    desk::run_until_idle();
    int status = serve(module, options.request);
    module.exit();
    desk::stop_ipc();
    return status;
}
