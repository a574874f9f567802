/*
 * Turns the command line into an Options: getopt_long takes the options one by one, and the words
 * left over go to parse_request. A mistake among the options is remembered until the loop is done,
 * since a later -o still decides whether the message comes as text or JSON. Help and bad usage end
 * the process here, so a caller that gets an Options back has a parsed request in it. The PID root
 * is the one setting that is not in the Options: -r applies it directly.
 */
#include "options.h"

#include <getopt.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "line_input.h"
#include "output.h"
#include "pidfile_reader.h"
#include "printable.h"

namespace desk {

namespace {

// The module just built, found from deskhost's own place in the build tree
// so that a moved or copied tree still finds it.
std::string default_module()
{
    // With the error_code overload a failed read_symlink gives an empty path instead of throwing,
    // and the result is then DESKHOST_MODULE_FROM_EXE alone. lexically_normal folds ".." by text,
    // without looking at the file system.
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / DESKHOST_MODULE_FROM_EXE).lexically_normal().string();
}

void print_usage(const std::string &module)
{
    int written = std::printf(
        "usage: deskhost [options] REQUEST\n"
        "requests:\n"
        "  walk                 every value: id, name, text and its meaning\n"
        "  get NAME|ID          one value; an id in decimal or 0x hexadecimal\n"
        "  set NAME|ID VALUE    write, wait for the answer, read back: exit 0 when it took\n"
        "  table                the entry table the module filled, field by field\n"
        "  session              requests from standard input, one a line, on one module;\n"
        "                       also: mode MODES, wait [MS], quit\n"
        "  inspect [FILE]       the module's ELF as the loader reads it, and whether the\n"
        "                       device's control manager could load it\n"
        "options (before or after the request; -- ends them):\n"
        "  -m, --module FILE    the module to load (default: %s)\n"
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
        "  -o, --output FORMAT  text (default) or json: one JSON object per request\n"
        "  -v, --verbose        trace every command and PID-file lookup, time-stamped\n"
        "  -q, --quiet          no module log lines\n"
        "sessions on a terminal: %s\n",
        module.c_str(),
        line_editing_available ? "a prompt and line editing" : "a prompt, no line editing in this build");
    // The errno is kept for flush_output, which gives --help its exit status.
    if (written < 0)
        output_failed(errno);
}

// The option getopt_long just took, as it was written. A short one may share
// its word with others, and a value may be the next word; getopt_long tells
// an unknown short option by optopt, an unknown long one by optopt 0.
std::string spelled_option(char **argv, int option)
{
    // An unknown letter may stand inside a group such as -vx, so it is named from optopt and not
    // from the word.
    if (option == '?' && optopt != 0)
        return std::string("-") + static_cast<char>(optopt);
    // optind is already past the option and its value. For "-vm FILE" argv[optind - 1] is FILE and
    // optarg points at its start, so one step back finds "-vm", and the result is "-m". For
    // "--module=FILE" optarg points into the middle of the word, so there is no step back, and the
    // cut at '=' leaves "--module".
    int word = optind - 1;
    if (option != '?' && option != ':' && optarg != nullptr && optarg == argv[word] && word > 0)
        --word;
    std::string_view spelled = argv[word];
    if (spelled.starts_with("--"))
        return std::string(spelled.substr(0, spelled.find('=')));
    // When a value is missing, option is ':' and the letter is in optopt instead.
    return std::string("-") + static_cast<char>(option == '?' || option == ':' ? optopt : option);
}

// Ends the run with exit 2, in the output format the command line asked for
// wherever -o stood.
[[noreturn]] void bad_usage(Format format, const std::string &message)
{
    // The empty request keeps "request" out of the JSON object. In text format the message goes to
    // standard error alone.
    RequestOutput::failure(format, "", message);
    // exit also flushes standard output, where the JSON object may still be buffered.
    std::exit(2);
}

}  // namespace

Options parse_command_line(int argc, char **argv)
{
    // With a null flag getopt_long returns the last member, so a long option arrives in the switch
    // as its short letter.
    static const option long_options[] = {
        {"module", required_argument, nullptr, 'm'},  {"daemon", required_argument, nullptr, 'd'},
        {"no-ipc", no_argument, nullptr, 'n'},        {"root", required_argument, nullptr, 'r'},
        {"timeout", required_argument, nullptr, 't'}, {"output", required_argument, nullptr, 'o'},
        {"verbose", no_argument, nullptr, 'v'},       {"quiet", no_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},          {nullptr, 0, nullptr, 0},
    };
    // What each option's value is, for the message when it is missing.
    static const struct {
        int option;
        const char *value;
    } values[] = {{'m', "a file"},
                  {'d', "modes"},
                  {'r', "a directory"},
                  {'t', "milliseconds"},
                  {'o', "a format"}};

    Options options;
    options.module = default_module();
    opterr = 0;  // our own one-line messages instead of getopt's
    std::string error;
    // The first thing wrong; the options after it are still read, so that a
    // later -o decides its form.
    std::string usage_error;
    // Hides the function of the same name inside this function, which is why the calls that end
    // the run are written desk::bad_usage. It keeps the first message and drops later ones.
    auto bad_usage = [&](const std::string &message) {
        if (usage_error.empty())
            usage_error = message;
    };
    bool help = false;
    int option;
    // The leading ':' tells a missing value from an unknown option.
    while ((option = getopt_long(argc, argv, ":m:d:nr:t:o:vqh", long_options, nullptr)) != -1) {
        std::string spelled = spelled_option(argv, option);
        switch (option) {
        case 'm':
            options.module = optarg;
            break;
        case 'd':
            // The modes are replaced as a whole, so the last of several -d and -n options wins.
            if (std::optional<CommandModes> modes = parse_modes(optarg, error))
                options.ipc.modes = *modes;
            else
                bad_usage("option " + spelled + ": " + error);
            break;
        case 'n':
            // Dereferenced without a check: this relies on parse_modes accepting "noipc", so the
            // two must change together.
            options.ipc.modes = *parse_modes("noipc", error);
            break;
        case 'r': {
            struct stat status {};
            if (stat(optarg, &status) != 0 || !S_ISDIR(status.st_mode))
                bad_usage("option " + spelled + ": " + printable(optarg) + " is not a directory");
            // Runs for a bad directory too, which has no effect on a request because the recorded
            // error ends the run after the loop.
            set_pid_root(optarg);
            break;
        }
        case 't':
            if (std::optional<int> ms = parse_milliseconds(optarg))
                options.ipc.timeout_ms = *ms;
            else
                bad_usage("option " + spelled + ": bad timeout '" + printable(optarg) + "' (1 to 60000 ms)");
            break;
        case 'o':
            if (std::string_view(optarg) == "text")
                options.format = Format::text;
            else if (std::string_view(optarg) == "json")
                options.format = Format::json;
            else
                bad_usage("option " + spelled + ": unknown output '" + printable(optarg) + "' (text, json)");
            break;
        case 'v':
            options.verbose = true;
            break;
        case 'q':
            options.quiet = true;
            break;
        case 'h':
            help = true;
            break;
        case ':': {
            // For a missing value optopt holds the option's letter, for a long option too, so one
            // table serves both spellings.
            const auto *value = std::find_if(std::begin(values), std::end(values),
                                             [](const auto &known) { return known.option == optopt; });
            bad_usage("option " + spelled + " needs " +
                      (value != std::end(values) ? value->value : "a value"));
            break;
        }
        default:
            bad_usage("unknown option '" + printable(spelled) + "'; see deskhost --help");
        }
    }
    // Help waits for the end of the loop so that a -m after it still shows as the default module,
    // and so that a usage error takes precedence over it. The exit status is 1 when the help text
    // could not be written.
    if (help && usage_error.empty()) {
        print_usage(options.module);
        std::exit(flush_output() ? 0 : 1);
    }
    if (!usage_error.empty())
        desk::bad_usage(options.format, usage_error);
    // getopt_long moves the words that are not options to the end, so the request runs from
    // optind. "walk -o json" becomes "-o json walk" with optind 3. After "--" a word such as -5
    // stays part of the request.
    std::optional<Request> request = parse_request({argv + optind, argv + argc}, Source::command_line, error);
    if (!request)
        desk::bad_usage(options.format, error);
    options.request = *request;
    return options;
}

}  // namespace desk
