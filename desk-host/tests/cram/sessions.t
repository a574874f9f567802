Sessions: requests from standard input, one a line, on one loaded module.

A session serves the module as the control manager does between requests:
the module's cache lives from one request to the next, and daemon answers
arrive while the session waits. Besides walk, get, set and table a session
takes mode MODES (how the daemon answers from the next command on), wait
[MS] (until the commands sent are answered, or MS milliseconds) and quit.
Each session file under $SESSIONS says in its comments what it shows. With
-v the trace shows which reads send a query; its time stamps change from
run to run, so they are matched with a glob.

No input at all is an empty session:

  $ deskhost -q session < /dev/null

The cache starts unknown: the first read sends a query and shows 0; after
the wait the reads are served from the cache without a command
(cache_life.session):

  $ deskhost -v -d fail,flag session < "$SESSIONS/cache_life.session"
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" failed: meshd closed the connection without an answer (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  1 loop_prevention_state 0 (unknown)
  deskhost: [?.???] loop_prevention_state is 0 (unknown): "ldap ldap show_loop_prevention_enabled" failed (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" answered "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 2 (glob)
  1 loop_prevention_state 2 (enabled)
  1 loop_prevention_state 2 (enabled)
  [3]

While the cache is unknown every read sends a query of its own
(unknown_reads.session):

  $ deskhost -q -v -d fail session < "$SESSIONS/unknown_reads.session"
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" failed: meshd closed the connection without an answer (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  1 loop_prevention_state 0 (unknown)
  deskhost: [?.???] loop_prevention_state is 0 (unknown): "ldap ldap show_loop_prevention_enabled" failed (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  1 loop_prevention_state 0 (unknown)
  deskhost: [?.???] loop_prevention_state is 0 (unknown): "ldap ldap show_loop_prevention_enabled" failed (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  1 loop_prevention_state 0 (unknown)
  deskhost: [?.???] loop_prevention_state is 0 (unknown): "ldap ldap show_loop_prevention_enabled" failed (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits (glob)
  [3]

Reads that the cache serves need no IPC handle: here it goes away after
the first query, and the reads still show the value that query brought:

  $ deskhost -q -d 1,noipc,flag session < "$SESSIONS/unknown_reads.session"
  1 loop_prevention_state 2 (enabled)
  1 loop_prevention_state 2 (enabled)
  1 loop_prevention_state 2 (enabled)

A write waits for the daemon's answer, which the cache follows; the read
after it sends nothing (write_then_read.session):

  $ deskhost -v session < "$SESSIONS/write_then_read.session"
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
  1 loop_prevention_state 1 (disabled)

A failed write makes the cache unknown, so the read that follows goes back
to the daemon; the session exits 1, as the write failed
(failure_requery.session):

  $ deskhost -q -v session < "$SESSIONS/failure_requery.session"
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" answered "1" (glob)
  1 loop_prevention_state 2 (enabled)
  deskhost: [?.???] ipc: "ldap ldap set_loop_prevention_enabled 0" sent to meshd (glob)
  setValue: 0
  deskhost: [?.???] ipc: "ldap ldap set_loop_prevention_enabled 0" failed: meshd closed the connection without an answer (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  1 loop_prevention_state 0 (unknown)
  deskhost: [?.???] loop_prevention_state is 0 (unknown), not 1: "ldap ldap set_loop_prevention_enabled 0" failed (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" answered "1" (glob)
  1 loop_prevention_state 2 (enabled)
  [1]

mode changes how the daemon answers from the next command on
(mode_switch.session):

  $ deskhost -q -d fail session < "$SESSIONS/mode_switch.session"
  deskhost: ipc: "ldap ldap show_loop_prevention_enabled" failed: meshd closed the connection without an answer
  1 loop_prevention_state 0 (unknown)
  deskhost: loop_prevention_state is 0 (unknown): "ldap ldap show_loop_prevention_enabled" failed
  1 loop_prevention_state 1 (disabled)
  [3]

wait MS returns after that long even though the query still waits for an
answer that does not come; the next read sends another
(wait_for_ms.session):

  $ deskhost -q -v -d fail,silent -t 5000 session < "$SESSIONS/wait_for_ms.session"
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" failed: meshd closed the connection without an answer (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  1 loop_prevention_state 0 (unknown)
  deskhost: [?.???] loop_prevention_state is 0 (unknown): "ldap ldap show_loop_prevention_enabled" failed (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  1 loop_prevention_state 0 (unknown)
  deskhost: [?.???] loop_prevention_state is 0 (unknown): "ldap ldap show_loop_prevention_enabled" failed (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits (glob)
  [3]

A module that asks for its IPC handle twice before each command still
takes one -d mode a command (read_wait_read.session, with the fixture
handle_twice.so, whose value reads as the daemon's last answer):

  $ deskhost -q -m "$FIXTURES/handle_twice.so" -d 0,1 session < "$SESSIONS/read_wait_read.session"
  1 reply 0
  1 reply 1
  deskhost: ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits

A line deskhost cannot read is reported with its number, the session goes
on, and it exits 2 (bad_lines.session):

  $ mkdir empty
  $ deskhost -q -r empty session < "$SESSIONS/bad_lines.session"
  deskhost: line 1: unknown request 'frob' (walk, get, set, table, mode, wait, quit)
  deskhost: line 2: usage: get NAME|ID
  deskhost: line 3: unknown daemon mode 'maybe' (flag, 0, 1, garbage, silent, fail, down, noipc)
  deskhost: line 4: bad wait 'soon' (1 to 60000 ms)
  1 loop_prevention_state 2 (enabled)
  2 capture_topology_trace_is_running 0 (not running)
  [2]

A request that fails is reported, the session goes on, and it exits 1
(failed_request.session):

  $ deskhost -q session < "$SESSIONS/failed_request.session"
  deskhost: no value named 'nosuch'
  1 loop_prevention_state 2 (enabled)
  [1]

quit ends the session; the lines after it are not read (quit.session):

  $ deskhost -q session < "$SESSIONS/quit.session"
  1 loop_prevention_state 2 (enabled)
