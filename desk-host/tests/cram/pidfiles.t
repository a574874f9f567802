PID files: how the module learns whether the topology capture runs.

capture_topology_trace_is_running is 1 (running) when the PID file
/var/run/capture_topology_trace.pid names a process the kernel knows. -r
looks the file up under another root; -v traces each lookup with the path,
the PID read and what the lookup returns to the module.

Four roots: one with no PID file, one naming PID 1 (there is always a
process 1), one naming a PID no process can have (Linux gives PIDs below
4194304), and one whose file holds no number.

  $ mkdir -p empty live/var/run dead/var/run junk/var/run
  $ echo 1 >live/var/run/capture_topology_trace.pid
  $ echo 4194304 >dead/var/run/capture_topology_trace.pid
  $ echo "not a pid" >junk/var/run/capture_topology_trace.pid

A running process, asked for by name:

  $ deskhost -r live get capture_topology_trace_is_running
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 2 (glob)
  2 capture_topology_trace_is_running 1 (running)

A PID no process has:

  $ deskhost -r dead get 2
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 2 (glob)
  2 capture_topology_trace_is_running 0 (not running)

A file that names no PID:

  $ deskhost -r junk get 2
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 2 (glob)
  2 capture_topology_trace_is_running 0 (not running)

The same lookups traced, and the lookup of a file that is not there:

  $ deskhost -q -v -r live get 2
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" answered "1" (glob)
  deskhost: [?.???] pidfile: "live/var/run/capture_topology_trace.pid": PID 1, running; returns 1 (glob)
  2 capture_topology_trace_is_running 1 (running)

  $ deskhost -q -v -r dead get 2
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" answered "1" (glob)
  deskhost: [?.???] pidfile: "dead/var/run/capture_topology_trace.pid": PID 4194304, no such process; returns -1 (glob)
  2 capture_topology_trace_is_running 0 (not running)

  $ deskhost -q -v -r junk get 2
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" answered "1" (glob)
  deskhost: [?.???] pidfile: "junk/var/run/capture_topology_trace.pid": no PID in it; returns -1 (glob)
  2 capture_topology_trace_is_running 0 (not running)

  $ deskhost -q -v -r empty get 2
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd (glob)
  deskhost: [?.???] ipc: "ldap ldap show_loop_prevention_enabled" answered "1" (glob)
  deskhost: [?.???] pidfile: "empty/var/run/capture_topology_trace.pid": cannot open: No such file or directory; returns -1 (glob)
  2 capture_topology_trace_is_running 0 (not running)
