The command line: options, requests and what deskhost says of a wrong one.

--help shows the requests and the options. Its default module is the one
the build made, wherever the build tree lies, and its last line tells
whether the build has line editing.

  $ deskhost --help
  usage: deskhost [options] REQUEST
  requests:
    walk                 every value: id, name, text and its meaning
    get NAME|ID          one value; an id in decimal or 0x hexadecimal
    set NAME|ID VALUE    write, wait for the answer, read back: exit 0 when it took
    table                the entry table the module filled, field by field
    session              requests from standard input, one a line, on one module;
                         also: mode MODES, wait [MS], quit
    inspect [FILE]       the module's ELF as the loader reads it, and whether the
                         device's control manager could load it
  options (before or after the request; -- ends them):
    -m, --module FILE    the module to load (default: */libmesh_plugin.so.0) (glob)
    -d, --daemon MODES   how commands fare, one mode for each command in turn,
                         separated by commas; the last mode stays:
                           flag     the daemon keeps a flag, initially 1: a query
                                    gets it, a set stores it and answers with it
                           0, 1     the daemon answers that line
                           garbage  the daemon answers a line the module rejects
                           silent   the daemon never answers (see --timeout)
                           fail     the daemon closes without an answer
                           down     no daemon: the command is not accepted
                           noipc    no IPC handle for the module
                         (default: flag)
    -n, --no-ipc         no IPC handle at all, as --daemon noipc
    -r, --root DIR       look up PID files under DIR instead of /
    -t, --timeout MS     how long an answer may take (default 1000)
    -o, --output FORMAT  text (default) or json: one JSON object per request
    -v, --verbose        trace every command and PID-file lookup, time-stamped
    -q, --quiet          no module log lines
  sessions on a terminal: a prompt( and line editing|, no line editing in this build) (re)

Options may stand before or after the request:

  $ mkdir empty
  $ deskhost get 1 -q -r empty
  1 loop_prevention_state 2 (enabled)

Everything else here is a usage error: a line on standard error, exit 2,
and no module loaded.

  $ deskhost -q
  deskhost: no request given; see deskhost --help
  [2]

  $ deskhost frob
  deskhost: unknown request 'frob' (walk, get, set, table, inspect, session)
  [2]

Session lines are not requests on the command line:

  $ deskhost wait
  deskhost: unknown request 'wait' (walk, get, set, table, inspect, session)
  [2]

A request with too few or too many arguments:

  $ deskhost set 1
  deskhost: usage: deskhost [options] set NAME|ID VALUE
  [2]

  $ deskhost inspect a b
  deskhost: usage: deskhost [options] inspect [FILE]
  [2]

An option deskhost does not know, short or long:

  $ deskhost -x walk
  deskhost: unknown option '-x'; see deskhost --help
  [2]

  $ deskhost walk --frob
  deskhost: unknown option '--frob'; see deskhost --help
  [2]

An option without its value, at the end of the line or bundled with
another:

  $ deskhost walk -m
  deskhost: option -m needs a file
  [2]

  $ deskhost walk --module
  deskhost: option --module needs a file
  [2]

  $ deskhost -qd
  deskhost: option -d needs modes
  [2]

An option's value that deskhost cannot take:

  $ deskhost -d 1,maybe walk
  deskhost: option -d: unknown daemon mode 'maybe' (flag, 0, 1, garbage, silent, fail, down, noipc)
  [2]

  $ deskhost -t 0 walk
  deskhost: option -t: bad timeout '0' (1 to 60000 ms)
  [2]

  $ deskhost -r ./missing.so get 2
  deskhost: option -r: ./missing.so is not a directory
  [2]

  $ deskhost --output=xml walk
  deskhost: option --output: unknown output 'xml' (text, json)
  [2]
