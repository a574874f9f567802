Reading values: walk and get, with the daemon answering as -d tells.

deskhost loads the module, serves it as the control manager would and
prints each value as its id, its name, its text and what the text means.
The module's log lines (info:, error:) show the daemon's answers as the
module sees them; -q leaves them out. A log line's number changes with
every edit of the module, so it is matched with a glob.

PID files are looked up under -r's directory; this one holds none.

  $ mkdir empty

walk reads every value in the module's order. The module queries the
daemon when it starts; the daemon answers from its flag, 1 at first, which
the module caches as 2 (enabled):

  $ deskhost -r empty walk
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 2 (glob)
  1 loop_prevention_state 2 (enabled)
  2 capture_topology_trace_is_running 0 (not running)

-q keeps the values and drops the module's log lines:

  $ deskhost -q -r empty walk
  1 loop_prevention_state 2 (enabled)
  2 capture_topology_trace_is_running 0 (not running)

get takes a name:

  $ deskhost get loop_prevention_state
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 2 (glob)
  1 loop_prevention_state 2 (enabled)

or an id in decimal:

  $ deskhost -r empty get 2
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 2 (glob)
  2 capture_topology_trace_is_running 0 (not running)

or in hexadecimal, with 0x or 0X and leading zeros:

  $ deskhost -r empty get 0x2
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 2 (glob)
  2 capture_topology_trace_is_running 0 (not running)

  $ deskhost -q get 0X0001
  1 loop_prevention_state 2 (enabled)

A name or id the module does not know is an error, exit 1. An id must be
one the module counts; a text that is no number at all is taken as a name:

  $ deskhost -q get nosuch
  deskhost: no value named 'nosuch'
  [1]

  $ deskhost -q get 3
  deskhost: no value with id 3
  [1]

  $ deskhost -q get 0x3
  deskhost: no value with id 0x3
  [1]

  $ deskhost -q get 99999999999999999999
  deskhost: no value with id 99999999999999999999
  [1]

  $ deskhost -q get 0x1g
  deskhost: no value named '0x1g'
  [1]

The daemon's answer is what the module caches. With -d 0 it answers "0",
which means disabled:

  $ deskhost -d 0 get 1
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "0" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 1 (glob)
  1 loop_prevention_state 1 (disabled)

An answer the module cannot read leaves the value unknown, and the module
says so. A read that does not give the value exits 3, with a line naming
how the last command fared; the query the read sent itself is still
waiting when deskhost exits, and that is reported too:

  $ deskhost -d garbage get 1
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "enabled" (glob)
  error: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received unknown loop prevention state "enabled" (glob)
  1 loop_prevention_state 0 (unknown)
  deskhost: loop_prevention_state is 0 (unknown): meshd answered "enabled"
  deskhost: ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits
  [3]

A daemon that never answers: the read does not wait for it, and deskhost
tells when -t's time has run out:

  $ deskhost -d silent -t 200 get 1
  deskhost: ipc: "ldap ldap show_loop_prevention_enabled" failed: no answer from meshd within 200 ms
  1 loop_prevention_state 0 (unknown)
  deskhost: loop_prevention_state is 0 (unknown): "ldap ldap show_loop_prevention_enabled" got no answer
  deskhost: ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits
  [3]

A daemon that closes the connection without an answer:

  $ deskhost -d fail get 1
  deskhost: ipc: "ldap ldap show_loop_prevention_enabled" failed: meshd closed the connection without an answer
  1 loop_prevention_state 0 (unknown)
  deskhost: loop_prevention_state is 0 (unknown): "ldap ldap show_loop_prevention_enabled" failed
  deskhost: ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits
  [3]

-v traces each command, time-stamped in seconds since the start: here the
module's first query (at init) fails, and the read sends another:

  $ deskhost -v -d fail get 1
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" failed: meshd closed the connection without an answer (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  1 loop_prevention_state 0 (unknown)
  deskhost: [?.???] loop_prevention_state is 0 (unknown): "ldap ldap show_loop_prevention_enabled" failed (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits (glob)
  [3]

The time stamp's form:

  $ deskhost -q -v get 1
  deskhost: \[[0-9]+\.[0-9]{3}\] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (re)
  deskhost: \[[0-9]+\.[0-9]{3}\] ipc: "ldap ldap show_loop_prevention_enabled" answered "1" (re)
  1 loop_prevention_state 2 (enabled)

No daemon: neither query is accepted:

  $ deskhost -d down get 1
  deskhost: ipc: "ldap ldap show_loop_prevention_enabled" not accepted: meshd is down
  deskhost: ipc: "ldap ldap show_loop_prevention_enabled" not accepted: meshd is down
  1 loop_prevention_state 0 (unknown)
  deskhost: loop_prevention_state is 0 (unknown): "ldap ldap show_loop_prevention_enabled" was not sent
  [3]

No IPC handle (-n): the module has nothing to send its queries with, and
its cache never changes:

  $ deskhost -n get 1
  deskhost: ipc: no handle for the command of init
  error: [src/pelnor-plugin/mesh_plugin:*] zicmd_execute_command(): Pelnor IPC endpoint is not set (glob)
  deskhost: ipc: no handle for the command of getValue 1
  error: [src/pelnor-plugin/mesh_plugin:*] zicmd_execute_command(): Pelnor IPC endpoint is not set (glob)
  1 loop_prevention_state 0 (unknown)
  deskhost: loop_prevention_state is 0 (unknown): no IPC handle, so nothing was sent
  [3]

  $ deskhost -v -n get 1
  deskhost: [?.???] ipc: no handle for the command of init (glob)
  error: [src/pelnor-plugin/mesh_plugin:*] zicmd_execute_command(): Pelnor IPC endpoint is not set (glob)
  deskhost: [?.???] ipc: no handle for the command of getValue 1 (glob)
  error: [src/pelnor-plugin/mesh_plugin:*] zicmd_execute_command(): Pelnor IPC endpoint is not set (glob)
  1 loop_prevention_state 0 (unknown)
  deskhost: [?.???] loop_prevention_state is 0 (unknown): no IPC handle, so nothing was sent (glob)
  [3]
