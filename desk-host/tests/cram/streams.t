Standard output and standard error: the other files show both as a
terminal does; here each kind of line is shown on its own stream.

Standard output has the answers to the requests: the values, setValue's
result, the entry table, inspect's report, --help, and JSON objects (see
json.t). Standard error has everything else: the module's log lines, the
-v trace, and deskhost's errors and verdicts. A log line's number and a
trace's time stamp change, so they are matched with globs.

A read: its value on standard output, the module's log lines on standard
error:

  $ deskhost get 1 2>/dev/null
  1 loop_prevention_state 2 (enabled)

  $ deskhost get 1 >/dev/null
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 2 (glob)

A refused write: setValue's result and the value read back on standard
output, the module's error and deskhost's verdict on standard error:

  $ deskhost set 1 0 2>/dev/null
  setValue: -1
  1 loop_prevention_state 2 (enabled)
  [1]

  $ deskhost set 1 0 >/dev/null
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 2 (glob)
  error: [src/pelnor-plugin/mesh_plugin:*] zicmd_set_loop_prevention_state(): LoopPreventionState::UNKNOWN is not allowed (glob)
  deskhost: loop_prevention_state takes 1 (disabled) or 2 (enabled), not '0'
  [1]

The trace:

  $ deskhost -q -v get 1 2>/dev/null
  1 loop_prevention_state 2 (enabled)

  $ deskhost -q -v get 1 >/dev/null
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" answered "1" (glob)

The entry table, and the refusal of a module that leaves a needed field
empty:

  $ deskhost -m "$FIXTURES/empty_entry.so" table >/dev/null
  deskhost: MeshPlugin_Register left getValue empty
  [1]

A session's answers, and its complaints about the lines it cannot read:

  $ mkdir empty
  $ deskhost -q -r empty session < "$SESSIONS/bad_lines.session" 2>/dev/null
  1 loop_prevention_state 2 (enabled)
  2 capture_topology_trace_is_running 0 (not running)
  [2]

  $ deskhost -q -r empty session < "$SESSIONS/bad_lines.session" >/dev/null
  deskhost: line 1: unknown request 'frob' (walk, get, set, table, mode, wait, quit)
  deskhost: line 2: usage: get NAME|ID
  deskhost: line 3: unknown daemon mode 'maybe' (flag, 0, 1, garbage, silent, fail, down, noipc)
  deskhost: line 4: bad wait 'soon' (1 to 60000 ms)
  [2]

Usage errors, a module that does not load, and a request that fails leave
standard output empty:

  $ deskhost frob 2>/dev/null
  [2]
  $ deskhost -m ./missing.so walk 2>/dev/null
  [1]
  $ deskhost -q get nosuch 2>/dev/null
  [1]

--help writes to standard output only:

  $ deskhost --help >/dev/null
