Inspect: the module's ELF as the device's loader reads it, and whether the
device's control manager could load it.

inspect reads the file's ELF header, its program headers and its dynamic
segment, and judges it as the control manager on the device would:
32-bit, big-endian MIPS, exporting MeshPlugin_Register and nothing else.
It exits 0 when the module would load. module_check_loader.t shows the
loader's view, module_check_here.t what loading the file here adds. The cases
here are on the desk's own modules, so they run where deskhost is native.

  $ case " $DESKHOST_FEATURES " in *" native "*) ;; *) exit 80 ;; esac

The module of a desk build is no module for the device. Its path, build
id, needed libraries and imports change with the build (a sanitizer adds
imports of its own, and with them warnings, left out here), so they are
matched with patterns:

  $ deskhost inspect "$MODULE" | grep -v '^warning:'; echo "exit ${PIPESTATUS[0]}"
  file:       */libmesh_plugin.so.0 (glob)
  class:      ELF64
  byte order: little endian
  machine:    x86-64
  type:       shared object
  soname:     libmesh_plugin.so.0
  needed:     * (glob)
  build id:   [0-9a-f]{40} (re)
  package:    mesh-plugin [0-9]+\.[0-9]+\.[0-9]+(, commit [0-9a-f]{40})? (re)
  exports:    MeshPlugin_Register
  imports:    * and * more (glob)
  sections:   sound
  entries:    every entry the host calls is filled
  verdict:    a 32-bit big-endian MIPS control manager cannot load it: ELF64, not ELF32; little endian, not big endian; x86-64, not MIPS
  exit 1

The list of imports is long, so the text shows its first few; the JSON
form has it whole, the host's functions among it:

  $ deskhost -o json inspect "$MODULE" | python3 -c '
  > import json, sys; imports = json.load(sys.stdin)["imports"]
  > print(all(name in imports for name in ["pidfile_read", "zicmd_docommand", "slab_dstrdup"]))'
  True

Without a file, inspect reads the module deskhost would load:

  $ deskhost inspect | grep -v '^warning:'; echo "exit ${PIPESTATUS[0]}"
  file:       */libmesh_plugin.so.0 (glob)
  class:      ELF64
  byte order: little endian
  machine:    x86-64
  type:       shared object
  soname:     libmesh_plugin.so.0
  needed:     * (glob)
  build id:   [0-9a-f]{40} (re)
  package:    mesh-plugin [0-9]+\.[0-9]+\.[0-9]+(, commit [0-9a-f]{40})? (re)
  exports:    MeshPlugin_Register
  imports:    * and * more (glob)
  sections:   sound
  entries:    every entry the host calls is filled
  verdict:    a 32-bit big-endian MIPS control manager cannot load it: ELF64, not ELF32; little endian, not big endian; x86-64, not MIPS
  exit 1

A shared object that exports another function instead of
MeshPlugin_Register:

  $ ln -s "$FIXTURES" fixtures
  $ deskhost inspect fixtures/no_register.so | grep -v '^warning:'; echo "exit ${PIPESTATUS[0]}"
  file:       fixtures/no_register.so
  class:      ELF64
  byte order: little endian
  machine:    x86-64
  type:       shared object
  soname:     (none)
  needed:     * (glob)
  build id:   [0-9a-f]{40} (re)
  package:    (none)
  exports:    MeshPlugin_Unregister
  imports:    * (glob)
  sections:   sound
  entries:    not checked: no MeshPlugin_Register
  verdict:    a 32-bit big-endian MIPS control manager cannot load it: ELF64, not ELF32; little endian, not big endian; x86-64, not MIPS; no MeshPlugin_Register; extra export MeshPlugin_Unregister
  exit 1

A file that is no ELF file, one too short for an ELF header, one not there,
and one that cannot be mapped (fail_mmap.so makes deskhost's mmap fail as a
file system without mappings does; it is named through the link, as the
loader splits LD_PRELOAD at spaces; AddressSanitizer's run time is then not
the first library loaded, which its build lets pass):

  $ echo "not a shared object" >text.so
  $ deskhost inspect text.so
  deskhost: text.so is not an ELF file
  [1]

  $ printf '\177ELF' >short.so
  $ deskhost inspect short.so
  deskhost: short.so is not an ELF file
  [1]

  $ deskhost inspect missing.so
  deskhost: cannot read missing.so: No such file or directory
  [1]

  $ ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
  >   LD_PRELOAD=fixtures/fail_mmap.so deskhost inspect fixtures/no_register.so
  deskhost: cannot map fixtures/no_register.so: No such device
  [1]

The report goes to standard output, an error to standard error:

  $ deskhost inspect fixtures/no_register.so >/dev/null
  [1]
  $ deskhost inspect text.so 2>/dev/null
  [1]

With -o json, the same as one object: the refusals one by one, and "ok"
as the verdict:

  $ deskhost -o json inspect fixtures/no_register.so
  {"request":"inspect","file":"fixtures/no_register.so","class":"ELF64","byte_order":"little endian","machine":"x86-64","type":"shared object","soname":"","needed":[*],"build_id":"*","package":{},"exports":["MeshPlugin_Unregister"],"imports":[*],"sections":"sound","entries":"not checked: no MeshPlugin_Register","warnings":[*],"loadable":false,"refusals":["ELF64, not ELF32","little endian, not big endian","x86-64, not MIPS","no MeshPlugin_Register","extra export MeshPlugin_Unregister"],"verdict":"a 32-bit big-endian MIPS control manager cannot load it: ELF64, not ELF32; little endian, not big endian; x86-64, not MIPS; no MeshPlugin_Register; extra export MeshPlugin_Unregister","ok":false} (glob)
  [1]
