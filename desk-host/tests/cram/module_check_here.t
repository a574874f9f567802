inspect on a file for the machine deskhost runs on also loads it, as a
request would, so that its verdict agrees with what deskhost does with the
file. This holds natively and under the emulator alike.

A module whose MeshPlugin_Register leaves an entry empty is refused:

  $ deskhost inspect "$FIXTURES/empty_entry.so" | grep -E '^(entries|verdict):'
  entries:    MeshPlugin_Register left getValue empty
  verdict:    a 32-bit big-endian MIPS control manager cannot load it: *MeshPlugin_Register left getValue empty (glob)
  $ deskhost -q -m "$FIXTURES/empty_entry.so" get 1
  deskhost: MeshPlugin_Register left getValue empty
  [1]

The trial load runs in a process of its own: a file that crashes the
loader (here a constructor that raises SIGSEGV, as a damaged relocation
would) is refused with how the load ended, where a request dies with it.
The load ends on SIGSEGV; in a sanitizer's build its handler reports the
crash and aborts or exits instead:

  $ deskhost inspect "$FIXTURES/crash_on_load.so" 2>/dev/null | grep -E '^(entries|verdict):'
  entries:    not filled: loading it here ended with (signal 11 \(Segmentation fault\)|signal 6 \(Aborted\)|no result) (re)
  verdict:    a 32-bit big-endian MIPS control manager cannot load it: (.*; )?loading it here ended with .* (re)
  $ { deskhost -q -m "$FIXTURES/crash_on_load.so" get 1; } 2>/dev/null; echo "exit $?"
  exit (139|134|1) (re)

The module with its section header table pointing past the end of the file
loads and serves, and inspect still finds its one export:

  $ python3 -c '
  > import sys; data = bytearray(open(sys.argv[1], "rb").read())
  > wide = data[4] == 2; order = "big" if data[5] == 2 else "little"
  > at, size = (40, 8) if wide else (32, 4)
  > data[at:at + size] = (0x7ffffff0).to_bytes(size, order); open("damaged.so", "wb").write(data)
  > ' "$MODULE"
  $ deskhost -q -m ./damaged.so get 1
  1 loop_prevention_state 2 (enabled)
  $ deskhost inspect damaged.so | grep -E '^(exports|sections|entries):'
  exports:    MeshPlugin_Register
  sections:   damaged (the table ends past the end of the file)
  entries:    every entry the host calls is filled

A file cut short still comes to a whole report: a field the file ends
before reads as 0, and the section header table, which the ELF
header finds, is lost with the end of the file (the module cut inside
e_type, after e_machine, and inside the program headers):

  $ for size in 17 40 200; do
  >     head -c "$size" "$MODULE" > cut.so
  >     deskhost inspect cut.so | grep -E '^(type|sections|verdict):'
  > done
  type:       ELF type 0
  sections:   lost with the end of the file
  verdict:    a 32-bit big-endian MIPS control manager cannot load it: (.*; )?machine 0, not MIPS; ELF type 0, not a shared object; truncated: the file has 17 bytes, its ELF header ends at byte (52|64) (re)
  type:       shared object
  sections:   lost with the end of the file
  verdict:    a 32-bit big-endian MIPS control manager cannot load it: (.*; )?truncated: the file has 40 bytes, its ELF header ends at byte (52|64) (re)
  type:       shared object
  sections:   lost with the end of the file
  verdict:    a 32-bit big-endian MIPS control manager cannot load it: (.*; )?truncated: the file has 200 bytes, its program headers end at byte \d+ (re)

A long list, such as the exports of deskhost itself, is summarised: a few
names and how many follow, on lines of a readable length.

  $ deskhost inspect "$DESKHOST_PROGRAM" | grep -E '^exports:' | grep -Eo ' and [0-9]+ more$' | sed 's/[0-9][0-9]*/N/'
   and N more
  $ deskhost inspect "$DESKHOST_PROGRAM" | awk 'length > 600 { print "too long:", substr($0, 1, 20) }'
