Modules: which module deskhost loads, what a module must have, and the
entry table it fills.

deskhost loads the module the build made unless -m names another. It
calls the module's MeshPlugin_Register, which fills the control manager's
entry table; table prints that table field by field. A function's address
is shown as the file it lies in and its offset there, which changes with
every build, so it is matched with a glob.

The fixtures: no_register.so lacks MeshPlugin_Register, and empty_entry.so
registers as "broken", with getValue and other fields left empty.

  $ ln -s "$FIXTURES" fixtures
  $ echo "not a shared object" >text.so

The module named with -m:

  $ deskhost -m "$MODULE" get 1
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 2 (glob)
  1 loop_prevention_state 2 (enabled)

The entry table of the module: every field set, the unassigned one as the
host left it, and the trailer 1:

  $ deskhost table
  info: [src/pelnor-plugin/mesh_plugin:*] zicmd_loop_prevention_state_data_ready(): Received line "1" (glob)
  info: [src/pelnor-plugin/mesh_plugin:*] set_loop_prevention_state(): Cached loop prevention state changed to 2 (glob)
   0 module_name "meshd"
   1 init        libmesh_plugin.so.0+0x???????? (glob)
   2 exit        libmesh_plugin.so.0+0x???????? (glob)
   3 getFirstId  libmesh_plugin.so.0+0x???????? (glob)
   4 getNextId   libmesh_plugin.so.0+0x???????? (glob)
   5 getValue    libmesh_plugin.so.0+0x???????? (glob)
   6 getName     libmesh_plugin.so.0+0x???????? (glob)
   7 checkId     libmesh_plugin.so.0+0x???????? (glob)
   8 setValue    libmesh_plugin.so.0+0x???????? (glob)
   9 hookA       libmesh_plugin.so.0+0x???????? (glob)
  10 hookB       libmesh_plugin.so.0+0x???????? (glob)
  11 hookC       libmesh_plugin.so.0+0x???????? (glob)
  12 hookD       libmesh_plugin.so.0+0x???????? (glob)
  13 freeString  libmesh_plugin.so.0+0x???????? (glob)
  14 unassigned  0xa5a5a5a5 (as the host left it)
  15 hookE       libmesh_plugin.so.0+0x???????? (glob)
  16 hookF       libmesh_plugin.so.0+0x???????? (glob)
  17 hookG       libmesh_plugin.so.0+0x???????? (glob)
  18 hookH       libmesh_plugin.so.0+0x???????? (glob)
  19 hookI       libmesh_plugin.so.0+0x???????? (glob)
  20 hookJ       libmesh_plugin.so.0+0x???????? (glob)
  21 hookK       libmesh_plugin.so.0+0x???????? (glob)
  22 trailer     1

A module that leaves a field empty which the host needs is refused, after
its table is shown:

  $ deskhost -m fixtures/empty_entry.so table
   0 module_name "broken"
   1 init        empty_entry.so+0x???????? (glob)
   2 exit        empty_entry.so+0x???????? (glob)
   3 getFirstId  empty_entry.so+0x???????? (glob)
   4 getNextId   empty_entry.so+0x???????? (glob)
   5 getValue    null (the host needs it)
   6 getName     empty_entry.so+0x???????? (glob)
   7 checkId     null
   8 setValue    empty_entry.so+0x???????? (glob)
   9 hookA       null
  10 hookB       null
  11 hookC       null
  12 hookD       null
  13 freeString  empty_entry.so+0x???????? (glob)
  14 unassigned  0xa5a5a5a5 (as the host left it)
  15 hookE       null
  16 hookF       null
  17 hookG       null
  18 hookH       null
  19 hookI       null
  20 hookJ       null
  21 hookK       null
  22 trailer     0
  deskhost: MeshPlugin_Register left getValue empty
  [1]

  $ deskhost -m fixtures/empty_entry.so get 1
  deskhost: MeshPlugin_Register left getValue empty
  [1]

A module that is not there, a file that is no shared object, and a shared
object without MeshPlugin_Register:

  $ deskhost -m ./missing.so walk
  deskhost: cannot load module: ./missing.so: cannot open shared object file: No such file or directory
  [1]

  $ deskhost -m ./text.so walk
  deskhost: cannot load module: ./text.so: file too short
  [1]

  $ deskhost -m fixtures/no_register.so walk
  deskhost: fixtures/no_register.so has no MeshPlugin_Register
  [1]

Without -m deskhost finds the module from where its own file lies, at the
place the build put it: a copy of deskhost in another tree loads what
stands at that place there, here empty_entry.so:

  $ beside=$(realpath --relative-to="$(dirname "$DESKHOST_PROGRAM")" "$MODULE")
  $ mkdir -p moved/bin "$(dirname "moved/bin/$beside")"
  $ cp "$DESKHOST_PROGRAM" moved/bin/deskhost
  $ cp fixtures/empty_entry.so "moved/bin/$beside"
  $ DESKHOST_PROGRAM=moved/bin/deskhost deskhost table
   0 module_name "broken"
   1 init        libmesh_plugin.so.0+0x???????? (glob)
   2 exit        libmesh_plugin.so.0+0x???????? (glob)
   3 getFirstId  libmesh_plugin.so.0+0x???????? (glob)
   4 getNextId   libmesh_plugin.so.0+0x???????? (glob)
   5 getValue    null (the host needs it)
   6 getName     libmesh_plugin.so.0+0x???????? (glob)
   7 checkId     null
   8 setValue    libmesh_plugin.so.0+0x???????? (glob)
   9 hookA       null
  10 hookB       null
  11 hookC       null
  12 hookD       null
  13 freeString  libmesh_plugin.so.0+0x???????? (glob)
  14 unassigned  0xa5a5a5a5 (as the host left it)
  15 hookE       null
  16 hookF       null
  17 hookG       null
  18 hookH       null
  19 hookI       null
  20 hookJ       null
  21 hookK       null
  22 trailer     0
  deskhost: MeshPlugin_Register left getValue empty
  [1]
