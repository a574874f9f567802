Writing values: set, and what deskhost makes of the daemon's answer.

set NAME|ID VALUE hands the value to the module's setValue, which sends the
daemon its command; deskhost waits for the answer and reads the value back.
It prints setValue's result and the value read, and exits 0 only when the
value read is the one asked for. The daemon's flag starts at 1, which the
module reads as 2 (enabled). A log line's number changes with every edit
of the module, so it is matched with a glob.

PID files are looked up under -r's directory; this one holds none.

  $ mkdir empty

Disabling: the module sends "set_loop_prevention_enabled 0", the daemon
answers "0", and the cache follows:

  $ deskhost set loop_prevention_state 1
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 2 (glob)
  setValue: 0
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "0" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 1 (glob)
  1 loop_prevention_state 1 (disabled)

Enabling by id, with the daemon answering "0" first and keeping its flag
after that (-d 0,flag):

  $ deskhost -d 0,flag set 1 2
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "0" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 1 (glob)
  setValue: 0
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 2 (glob)
  1 loop_prevention_state 2 (enabled)

The module takes 1 (disabled) and 2 (enabled) only; it refuses anything
else without sending a command, and setValue returns -1:

  $ deskhost set 1 0
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 2 (glob)
  error: [src/pelnor-plugin/mesh_plugin:*] zicmd_set_loop_prevention_state(): LoopPreventionState::UNKNOWN is not allowed (glob)
  setValue: -1
  1 loop_prevention_state 2 (enabled)
  deskhost: loop_prevention_state takes 1 (disabled) or 2 (enabled), not '0'
  [1]

  $ deskhost -q set 1 3
  setValue: -1
  1 loop_prevention_state 2 (enabled)
  deskhost: loop_prevention_state takes 1 (disabled) or 2 (enabled), not '3'
  [1]

After --, a value that looks like an option is a value:

  $ deskhost -q set 1 -- -1
  setValue: -1
  1 loop_prevention_state 2 (enabled)
  deskhost: loop_prevention_state takes 1 (disabled) or 2 (enabled), not '-1'
  [1]

A value the module only reads:

  $ deskhost -q -r empty set 2 1
  setValue: -1
  2 capture_topology_trace_is_running 0 (not running)
  deskhost: capture_topology_trace_is_running is read-only
  [1]

An id the module does not count:

  $ deskhost -q set 0 1
  deskhost: no value with id 0
  [1]

The daemon answers with another state than asked: the command went out
(setValue 0), but the value read back is not the one asked for:

  $ deskhost -q -d 0 set 1 2
  setValue: 0
  1 loop_prevention_state 1 (disabled)
  deskhost: loop_prevention_state is 1 (disabled), not 2: meshd answered "0"
  [1]

  $ deskhost -d 1 set 1 1
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 2 (glob)
  setValue: 0
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  1 loop_prevention_state 2 (enabled)
  deskhost: loop_prevention_state is 2 (enabled), not 1: meshd answered "1"
  [1]

The daemon closes the connection before it answers; the cache is unknown:

  $ deskhost -q -d 1,fail set 1 2
  setValue: 0
  deskhost: ipc: "ldap ldap set_loop_prevention_enabled 1" failed: meshd closed the connection without an answer
  1 loop_prevention_state 0 (unknown)
  deskhost: loop_prevention_state is 0 (unknown), not 2: "ldap ldap set_loop_prevention_enabled 1" failed
  deskhost: ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits
  [1]

The daemon never answers within -t's time:

  $ deskhost -q -d 1,silent -t 200 set 1 1
  setValue: 0
  deskhost: ipc: "ldap ldap set_loop_prevention_enabled 0" failed: no answer from meshd within 200 ms
  1 loop_prevention_state 0 (unknown)
  deskhost: loop_prevention_state is 0 (unknown), not 1: "ldap ldap set_loop_prevention_enabled 0" got no answer
  deskhost: ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits
  [1]

No daemon: the command is not accepted, and setValue returns -1:

  $ deskhost -q -d 1,down set 1 1
  deskhost: ipc: "ldap ldap set_loop_prevention_enabled 0" not accepted: meshd is down
  setValue: -1
  deskhost: ipc: "ldap ldap show_loop_prevention_enabled" not accepted: meshd is down
  1 loop_prevention_state 0 (unknown)
  deskhost: loop_prevention_state is 0 (unknown), not 1: "ldap ldap set_loop_prevention_enabled 0" was not sent
  [1]

The IPC handle gone after the module's first query (-d 1,noipc): the
command is not sent, nor is the read back's query:

  $ deskhost -q -d 1,noipc set 1 2
  deskhost: ipc: no handle for the command of setValue 1 "2"
  setValue: -1
  deskhost: ipc: no handle for the command of getValue 1
  1 loop_prevention_state 0 (unknown)
  deskhost: loop_prevention_state is 0 (unknown), not 2: no IPC handle, so nothing was sent
  [1]

No IPC handle from the start (-n); -q drops the module's log lines, which
say so too, but keeps deskhost's own:

  $ deskhost -q -n set 1 1
  deskhost: ipc: no handle for the command of init
  deskhost: ipc: no handle for the command of setValue 1 "1"
  setValue: -1
  deskhost: ipc: no handle for the command of getValue 1
  1 loop_prevention_state 0 (unknown)
  deskhost: loop_prevention_state is 0 (unknown), not 1: no IPC handle, so nothing was sent
  [1]

An answer the module cannot read:

  $ deskhost -d 1,garbage set 1 2
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 2 (glob)
  setValue: 0
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "enabled" (glob)
  error: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received unknown loop prevention state "enabled" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 0 (glob)
  1 loop_prevention_state 0 (unknown)
  deskhost: loop_prevention_state is 0 (unknown), not 2: meshd answered "enabled"
  deskhost: ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits
  [1]

-v traces the command and its answer:

  $ deskhost -v set 1 1
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" answered "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 2 (glob)
  deskhost: [?.???] ipc: "ldap ldap set_loop_prevention_enabled 0" sent to meshd (glob)
  setValue: 0
  deskhost: [?.???] ipc: "ldap ldap set_loop_prevention_enabled 0" answered "0" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "0" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 1 (glob)
  1 loop_prevention_state 1 (disabled)
