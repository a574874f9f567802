Input and surroundings a careless or hostile caller may hand deskhost.

A FIFO, or anything but a regular file, is refused where a file is read:
as the module, as the file to inspect, and as a PID file. None of them
blocks (timeout only guards the test).

  $ mkfifo fifo
  $ timeout 20 deskhost -q -m fifo walk
  deskhost: cannot load module: fifo is not a regular file
  [1]
  $ timeout 20 deskhost inspect fifo
  deskhost: cannot read fifo: not a regular file
  [1]
  $ mkdir -p root/var/run && mkfifo root/var/run/capture_topology_trace.pid
  $ timeout 20 deskhost -q -r root get 2
  deskhost: pidfile: "root/var/run/capture_topology_trace.pid": not a regular file; returns -1
  2 capture_topology_trace_is_running 0 (not running)

A PID file's number out of the range of PIDs is no PID (read modulo 2^32,
4294967297 would be PID 1, which runs; -1 and 0 would ask kill() about
every process or the group), as the -v trace shows:

  $ for number in 4294967297 99999999999 -1 0; do
  >   mkdir -p pid/var/run && echo "$number" > pid/var/run/capture_topology_trace.pid
  >   deskhost -v -q -r pid get 2 2>&1 | grep -v ' ipc: '
  > done
  deskhost: [?.???] pidfile: "pid/var/run/capture_topology_trace.pid": no PID in it; returns -1 (glob)
  2 capture_topology_trace_is_running 0 (not running)
  deskhost: [?.???] pidfile: "pid/var/run/capture_topology_trace.pid": no PID in it; returns -1 (glob)
  2 capture_topology_trace_is_running 0 (not running)
  deskhost: [?.???] pidfile: "pid/var/run/capture_topology_trace.pid": no PID in it; returns -1 (glob)
  2 capture_topology_trace_is_running 0 (not running)
  deskhost: [?.???] pidfile: "pid/var/run/capture_topology_trace.pid": no PID in it; returns -1 (glob)
  2 capture_topology_trace_is_running 0 (not running)

Standard input, output or error closed: the daemon's pipes and sockets
never take their numbers. A session reads nothing, and a closed standard
output is a write error:

  $ timeout 20 deskhost -q session <&-
  $ deskhost -q get 1 >&-
  deskhost: cannot write standard output: Bad file descriptor
  [1]
  $ timeout 20 deskhost -d 0 get 1 2>&-
  1 loop_prevention_state 1 (disabled)

A session line holding a NUL or another control byte is not served; the
message shows the line escaped. A CR before the line end is no control
byte but a line end written as CR LF. Texts quoted in messages are cut to
60 bytes:

  $ printf 'set 1 2\0x\nget \033[2Jred\nget 1\r\n' | deskhost -q session
  deskhost: line 1: a control byte in 'set 1 2\x00x'; the line is not served
  deskhost: line 2: a control byte in 'get \x1b[2Jred'; the line is not served
  1 loop_prevention_state 2 (enabled)
  [2]
  $ deskhost -q get $'\033]0;title\007'
  deskhost: no value named '\x1b]0;title\x07'
  [1]
  $ deskhost -q get $(printf 'a%.0s' {1..5000})
  deskhost: no value named 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa... (5000 bytes)'
  [1]

An unknown option is named as it was given, also inside a cluster of short
ones, and an option's value may be the next word:

  $ deskhost --verbose -Zq walk
  deskhost: unknown option '-Z'; see deskhost --help
  [2]
  $ deskhost --daemon 1,maybe walk
  deskhost: option --daemon: unknown daemon mode 'maybe' (flag, 0, 1, garbage, silent, fail, down, noipc)
  [2]
