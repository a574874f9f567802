Inspect on modules built for the device: what the control manager checks
beyond the ELF header.

The fixtures are built from one source with the cross compiler, when the
desk has one: mips_module.so as the module must be, mips_no_register.so
without MeshPlugin_Register, mips_extra_export.so with a second export. A
build id changes with every build, so it is matched with a pattern.

  $ [[ " $DESKHOST_FEATURES " == *" mips-fixtures "* ]] || exit 80
  $ ln -s "$FIXTURES" fixtures

A module the device can load: 32-bit big-endian MIPS, its FP ABI and ISA
level, and MeshPlugin_Register its only export:

  $ deskhost inspect fixtures/mips_module.so
  file:       fixtures/mips_module.so
  class:      ELF32
  byte order: big endian
  machine:    MIPS
  type:       shared object
  fp abi:     FPXX: hard float, 32-bit CPU, any FPU
  isa:        MIPS32r2
  soname:     libmesh_plugin.so.0
  needed:     (none)
  build id:   [0-9a-f]{40} (re)
  package:    (none)
  exports:    MeshPlugin_Register
  imports:    slab_dstrdup
  sections:   sound
  entries:    not checked: the file is not for the machine deskhost runs on
  warning:    ISA MIPS32r2: a MIPS32 release 1 core, such as the 4Kc, cannot run it
  warning:    FP ABI FPXX, not any: a userland of another float ABI refuses it
  verdict:    a 32-bit big-endian MIPS control manager can load it

Without MeshPlugin_Register:

  $ deskhost inspect fixtures/mips_no_register.so
  file:       fixtures/mips_no_register.so
  class:      ELF32
  byte order: big endian
  machine:    MIPS
  type:       shared object
  fp abi:     FPXX: hard float, 32-bit CPU, any FPU
  isa:        MIPS32r2
  soname:     libmesh_plugin.so.0
  needed:     (none)
  build id:   [0-9a-f]{40} (re)
  package:    (none)
  exports:    (none)
  imports:    (none)
  sections:   sound
  entries:    not checked: no MeshPlugin_Register
  warning:    ISA MIPS32r2: a MIPS32 release 1 core, such as the 4Kc, cannot run it
  warning:    FP ABI FPXX, not any: a userland of another float ABI refuses it
  verdict:    a 32-bit big-endian MIPS control manager cannot load it: no MeshPlugin_Register
  [1]

With an export besides it:

  $ deskhost inspect fixtures/mips_extra_export.so
  file:       fixtures/mips_extra_export.so
  class:      ELF32
  byte order: big endian
  machine:    MIPS
  type:       shared object
  fp abi:     FPXX: hard float, 32-bit CPU, any FPU
  isa:        MIPS32r2
  soname:     libmesh_plugin.so.0
  needed:     (none)
  build id:   [0-9a-f]{40} (re)
  package:    (none)
  exports:    MeshPlugin_Register extra_entry
  imports:    slab_dstrdup
  sections:   sound
  entries:    not checked: the file is not for the machine deskhost runs on
  warning:    ISA MIPS32r2: a MIPS32 release 1 core, such as the 4Kc, cannot run it
  warning:    FP ABI FPXX, not any: a userland of another float ABI refuses it
  verdict:    a 32-bit big-endian MIPS control manager cannot load it: extra export extra_entry
  [1]

A module names its release in its package-metadata note, a JSON object
that the linker's --package-metadata writes; the text shows the name and
version first, the JSON form the fields as they are:

  $ deskhost inspect fixtures/mips_package.so | grep -E '^(package|warning|verdict):'
  package:    fixture 2.1.0, commit 0123456789abcdef0123456789abcdef01234567
  verdict:    a 32-bit big-endian MIPS control manager can load it
  $ deskhost -o json inspect fixtures/mips_package.so | python3 -c '
  > import json, sys; print(json.load(sys.stdin)["package"])'
  {'name': 'fixture', 'version': '2.1.0', 'commit': '0123456789abcdef0123456789abcdef01234567'}

The note is read from the note segment, as a core-dump reader does: a
module with its section headers gone and its file cut after the last
segment, as sstrip leaves it, still names its release:

  $ python3 -c '
  > import sys; data = bytearray(open(sys.argv[1], "rb").read())
  > phoff, phnum = int.from_bytes(data[28:32], "big"), int.from_bytes(data[44:46], "big")
  > end = max(int.from_bytes(data[phoff + 32 * i + 4:phoff + 32 * i + 8], "big") +
  >           int.from_bytes(data[phoff + 32 * i + 16:phoff + 32 * i + 20], "big") for i in range(phnum))
  > data[32:36] = bytes(4); data[48:52] = bytes(4)
  > open("sstripped.so", "wb").write(data[:end])
  > ' fixtures/mips_package.so
  $ deskhost inspect sstripped.so | grep -E '^(sections|package):'
  package:    fixture 2.1.0, commit 0123456789abcdef0123456789abcdef01234567
  sections:   none

Notes of other JSON, each written over the fixture's (the rest of it
zeros, where the note's text ends): escapes are decoded and a control byte
shown escaped (\u00e9 is two bytes of UTF-8); a note that is no object of texts names no package and is
warned of; an empty object names none:

  $ python3 -c '
  > import sys; data = open(sys.argv[1], "rb").read()
  > note = b"{\"name\":\"fixture\",\"version\":\"2.1.0\",\"commit\":\"0123456789abcdef0123456789abcdef01234567\"}"
  > cases = {"escaped": rb"""{"name":"f\"x\/y","version":"1.0\u00e9","note":"a\nb"}""",
  >          "nested": b"""{"name":"fixture","version":["2"]}""",
  >          "number": b"""{"name":"fixture","version":2}""",
  >          "open": b"""{"name":"fixture","version":"2.1.0\"""",
  >          "unended": b"""{"name":"fixture""",
  >          "trailing": b"""{"name":"fixture"} {}""",
  >          "unknown_escape": rb"""{"name":"fix\qture"}""",
  >          "surrogate": rb"""{"name":"\ud800"}""",
  >          "short_escape": rb"""{"name":"\u00""",
  >          "no_object": b"""["fixture"]""",
  >          "empty": b"""{ }"""}
  > for name, json in cases.items():
  >     open(name + ".so", "wb").write(data.replace(note, json.ljust(len(note), b"\0")))
  > ' fixtures/mips_package.so
  $ for case in escaped nested number open unended trailing unknown_escape surrogate short_escape no_object empty; do
  >     echo "$case:"; deskhost inspect $case.so | grep -E '^(package|warning):' | grep -v ' ISA \| FP ABI '
  > done
  escaped:
  package:    f"x/y 1.0\xc3\xa9, note a\\x0ab (esc)
  nested:
  package:    (none)
  warning:    package-metadata note unreadable: no text at byte 28
  number:
  package:    (none)
  warning:    package-metadata note unreadable: no text at byte 28
  open:
  package:    (none)
  warning:    package-metadata note unreadable: no ',' or '}' after a value at byte 35
  unended:
  package:    (none)
  warning:    package-metadata note unreadable: a text not ended at byte 16
  trailing:
  package:    (none)
  warning:    package-metadata note unreadable: text after the object at byte 19
  unknown_escape:
  package:    (none)
  warning:    package-metadata note unreadable: an unknown escape at byte 14
  surrogate:
  package:    (none)
  warning:    package-metadata note unreadable: a surrogate \u escape at byte 15
  short_escape:
  package:    (none)
  warning:    package-metadata note unreadable: a short \u escape at byte 11
  no_object:
  package:    (none)
  warning:    package-metadata note unreadable: no object at byte 0
  empty:
  package:    (none)
