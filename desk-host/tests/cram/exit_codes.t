Results a script can believe: the exit status, and in JSON "ok", say
whether the request did what it asked for.

- 0: done
- 1: the request failed: a module that does not load, an unknown value, a
write that did not take, output that could not be written
- 2: bad usage: an option, a request or a session line not understood
- 3: a read did not give the value: the module shows it as unknown, and a
line says how the command it depends on fared

A read whose value the module could not know, with the fate of the command
behind it. The read's own query is still waiting when deskhost exits, and
that is reported too:

  $ deskhost -q -d fail get 1
  deskhost: ipc: "ldap ldap show_loop_prevention_enabled" failed: meshd closed the connection without an answer
  1 loop_prevention_state 0 (unknown)
  deskhost: loop_prevention_state is 0 (unknown): "ldap ldap show_loop_prevention_enabled" failed
  deskhost: ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits
  [3]

  $ deskhost -q -o json -d down get 1 2>/dev/null
  {"request":"get","id":1,"name":"loop_prevention_state","text":"0","meaning":"unknown","why":"loop_prevention_state is 0 (unknown): \"ldap ldap show_loop_prevention_enabled\" was not sent","ok":false}
  [3]

  $ deskhost -q -r . -d garbage walk 2>/dev/null
  1 loop_prevention_state 0 (unknown)
  2 capture_topology_trace_is_running 0 (not running)
  [3]

With -o json every failure is a JSON object on standard output, beside the
line on standard error: a module that does not load, a usage error
(wherever -o stands), a session line not understood.

  $ deskhost -q -o json -m "$FIXTURES/no_register.so" walk
  deskhost: */no_register.so has no MeshPlugin_Register (glob)
  {"request":"walk","error":"*/no_register.so has no MeshPlugin_Register","ok":false} (glob)
  [1]

  $ deskhost -x walk -o json
  deskhost: unknown option '-x'; see deskhost --help
  {"error":"unknown option '-x'; see deskhost --help","ok":false}
  [2]

  $ deskhost -o json frob 2>/dev/null
  {"error":"unknown request 'frob' (walk, get, set, table, inspect, session)","ok":false}
  [2]

  $ printf 'frob\nget 1\n' | deskhost -q -o json session 2>/dev/null
  {"line":1,"error":"unknown request 'frob' (walk, get, set, table, mode, wait, quit)","ok":false}
  {"request":"get","id":1,"name":"loop_prevention_state","text":"2","meaning":"enabled","ok":true}
  [2]

Output that cannot be written fails the run: a full device, and a pipe
whose reader has gone (with SIGPIPE ignored, as some callers leave it;
Python is one, and its child inherits that here):

  $ deskhost -q get 1 > /dev/full
  deskhost: cannot write standard output: No space left on device
  [1]

  $ deskhost --help > /dev/full
  deskhost: cannot write standard output: No space left on device
  [1]

  $ python3 -c '
  > import os, subprocess, sys
  > reader, writer = os.pipe(); os.close(reader)
  > command = ["deskhost", "-q", "-r", ".", "walk"]
  > sys.exit(subprocess.run(command, stdout=writer, restore_signals=False).returncode)'
  deskhost: cannot write standard output: Broken pipe
  [1]
