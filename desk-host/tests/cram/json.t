JSON: -o json (or --output json) prints one JSON object a request on
standard output, for scripts; errors still go to standard error as text.

Each object names its request, carries what the text output shows, and
ends with "ok": whether the request did what it was asked. -q keeps the
module's log lines out of the way.

A read:

  $ deskhost -q -o json get 1
  {"request":"get","id":1,"name":"loop_prevention_state","text":"2","meaning":"enabled","ok":true}

A walk, with every value:

  $ mkdir empty
  $ deskhost -q -r empty --output json walk
  {"request":"walk","values":[{"id":1,"name":"loop_prevention_state","text":"2","meaning":"enabled"},{"id":2,"name":"capture_topology_trace_is_running","text":"0","meaning":"not running"}],"ok":true}

A write: the value asked, setValue's result and the value read back:

  $ deskhost -q -o json set 1 1
  {"request":"set","asked":"1","setValue":0,"id":1,"name":"loop_prevention_state","text":"1","meaning":"disabled","ok":true}

A write that failed says why. Standard output has the object alone, and
standard error the lines that tell what went wrong:

  $ deskhost -q -o json -d 1,fail set 1 2 2>/dev/null
  {"request":"set","asked":"2","setValue":0,"id":1,"name":"loop_prevention_state","text":"0","meaning":"unknown","why":"loop_prevention_state is 0 (unknown), not 2: \"ldap ldap set_loop_prevention_enabled 1\" failed","ok":false}
  [1]

  $ deskhost -q -o json -d 1,fail set 1 2 >/dev/null
  deskhost: ipc: "ldap ldap set_loop_prevention_enabled 1" failed: meshd closed the connection without an answer
  deskhost: loop_prevention_state is 0 (unknown), not 2: "ldap ldap set_loop_prevention_enabled 1" failed
  deskhost: ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits
  [1]

A request that fails before it is served has an error, and says it on
standard error too:

  $ deskhost -q -o json get nosuch 2>/dev/null
  {"request":"get","error":"no value named 'nosuch'","ok":false}
  [1]

  $ deskhost -q -o json get nosuch >/dev/null
  deskhost: no value named 'nosuch'
  [1]

The entry table, one field after another; an address changes with every
build, so each is matched with a glob:

  $ deskhost -q -o json table
  {"request":"table","fields":[{"index":0,"field":"module_name","content":"\"meshd\""},{"index":1,"field":"init","content":"libmesh_plugin.so.0+0x????????"},{"index":2,"field":"exit","content":"libmesh_plugin.so.0+0x????????"},{"index":3,"field":"getFirstId","content":"libmesh_plugin.so.0+0x????????"},{"index":4,"field":"getNextId","content":"libmesh_plugin.so.0+0x????????"},{"index":5,"field":"getValue","content":"libmesh_plugin.so.0+0x????????"},{"index":6,"field":"getName","content":"libmesh_plugin.so.0+0x????????"},{"index":7,"field":"checkId","content":"libmesh_plugin.so.0+0x????????"},{"index":8,"field":"setValue","content":"libmesh_plugin.so.0+0x????????"},{"index":9,"field":"hookA","content":"libmesh_plugin.so.0+0x????????"},{"index":10,"field":"hookB","content":"libmesh_plugin.so.0+0x????????"},{"index":11,"field":"hookC","content":"libmesh_plugin.so.0+0x????????"},{"index":12,"field":"hookD","content":"libmesh_plugin.so.0+0x????????"},{"index":13,"field":"freeString","content":"libmesh_plugin.so.0+0x????????"},{"index":14,"field":"unassigned","content":"0xa5a5a5a5 (as the host left it)"},{"index":15,"field":"hookE","content":"libmesh_plugin.so.0+0x????????"},{"index":16,"field":"hookF","content":"libmesh_plugin.so.0+0x????????"},{"index":17,"field":"hookG","content":"libmesh_plugin.so.0+0x????????"},{"index":18,"field":"hookH","content":"libmesh_plugin.so.0+0x????????"},{"index":19,"field":"hookI","content":"libmesh_plugin.so.0+0x????????"},{"index":20,"field":"hookJ","content":"libmesh_plugin.so.0+0x????????"},{"index":21,"field":"hookK","content":"libmesh_plugin.so.0+0x????????"},{"index":22,"field":"trailer","content":"1"}],"ok":true} (glob)

In a session, one object for each request:

  $ deskhost -q -o json session < "$SESSIONS/write_then_read.session"
  {"request":"set","asked":"1","setValue":0,"id":1,"name":"loop_prevention_state","text":"1","meaning":"disabled","ok":true}
  {"request":"get","id":1,"name":"loop_prevention_state","text":"1","meaning":"disabled","ok":true}
