inspect reads a module for the target as the device's dynamic loader does:
the program headers and the dynamic segment. What the section headers say
decides nothing, but a damaged table is named. The fixtures are built by
the desk's cross compiler.

  $ [[ " $DESKHOST_FEATURES " == *" mips-fixtures "* ]] || exit 80

A module as the firmware builds it, MIPS32 release 1 with the FP ABI "any",
loads on every device:

  $ deskhost inspect "$FIXTURES/mips_release_1.so"
  file:       */mips_release_1.so (glob)
  class:      ELF32
  byte order: big endian
  machine:    MIPS
  type:       shared object
  fp abi:     any: hard or soft float
  isa:        MIPS32r1
  soname:     libmesh_plugin.so.0
  needed:     (none)
  build id:   [0-9a-f]{40} (re)
  package:    (none)
  exports:    MeshPlugin_Register
  imports:    slab_dstrdup
  sections:   sound
  entries:    not checked: the file is not for the machine deskhost runs on
  verdict:    a 32-bit big-endian MIPS control manager can load it

Linked as the Yocto Project links for glibc (--hash-style=gnu), a module
for MIPS has no DT_HASH table but the MIPS xhash table, which glibc's loader
reads in the GNU hash table's place; it counts the symbols as that loader
does, and the module reads as the one above but for its name and build id:

  $ report() { deskhost inspect "$1" | grep -vE '^(file|build id):'; }
  $ diff <(report "$FIXTURES/mips_release_1.so") <(report "$FIXTURES/mips_gnu_hash.so")

The xhash table's chains are sized by the symbol count DT_MIPS_SYMTABNO,
and a translation table after them names each hashed symbol. A count that
takes them past the end of the file, or an entry that names no symbol,
leaves the loader no table to find a symbol in (the tags are the words
0x70000011 and 0x70000036 of the dynamic segment; the fixture's first
segment lies at file offset 0, so the table's address is its offset):

  $ python3 -c '
  > import sys; data = bytearray(open(sys.argv[1], "rb").read())
  > word = lambda at: int.from_bytes(data[at:at + 4], "big")
  > count = data.index((0x70000011).to_bytes(4, "big")) + 4; table = word(data.index((0x70000036).to_bytes(4, "big")) + 4)
  > translation = table + 16 + 4 * word(table + 8) + 4 * word(table) + 4 * (word(count) - word(table + 4))
  > damaged = bytearray(data); damaged[translation:translation + 4] = word(count).to_bytes(4, "big"); open("unnamed.so", "wb").write(damaged)
  > data[count:count + 4] = (0x7ffffff0).to_bytes(4, "big"); open("overcount.so", "wb").write(data)
  > ' "$FIXTURES/mips_gnu_hash.so"
  $ for file in unnamed.so overcount.so; do deskhost inspect "$file" | grep -E '^(exports|verdict):'; done
  exports:    (none)
  verdict:    a 32-bit big-endian MIPS control manager cannot load it: no readable hash table: the loader finds no symbol
  exports:    (none)
  verdict:    a 32-bit big-endian MIPS control manager cannot load it: no readable hash table: the loader finds no symbol

Release-2 code and a hard-float FP ABI, the cross compiler's defaults, load
too, with a warning each: a 4Kc core or a soft-float userland would fail.

  $ deskhost inspect "$FIXTURES/mips_module.so" | grep -E '^(warning|verdict):'
  warning:    ISA MIPS32r2: a MIPS32 release 1 core, such as the 4Kc, cannot run it
  warning:    FP ABI FPXX, not any: a userland of another float ABI refuses it
  verdict:    a 32-bit big-endian MIPS control manager can load it

An import the module must not have, and needed libraries the module does
not need (libm.so.6 and libgcc_s.so.1) or a userland lacks (glibc's C
library libc.so.6, which these fixtures name as a build against glibc
does):

  $ deskhost inspect "$FIXTURES/mips_malloc.so" | grep -E '^(imports|warning|verdict):'
  imports:    malloc slab_dstrdup
  warning:    imports malloc: the module takes only the host's functions, the C library's string functions and the run time's one-time guard
  warning:    needs libc.so.6: a uClibc-ng userland lacks it
  verdict:    a 32-bit big-endian MIPS control manager can load it

  $ deskhost inspect "$FIXTURES/mips_needs_libm.so" | grep -E '^(needed|warning|verdict):'
  needed:     libstdc++.so.6 libm.so.6 libgcc_s.so.1 libc.so.6
  warning:    needs libm.so.6 libgcc_s.so.1: the module takes nothing beyond the C++ run time and the C library
  warning:    needs libc.so.6: a uClibc-ng userland lacks it
  verdict:    a 32-bit big-endian MIPS control manager can load it

A weak reference is an import like any other, even one the C run time's
start files make (the module links none): it loads unresolved where the
host lacks the function.

  $ deskhost inspect "$FIXTURES/mips_weak_import.so" | grep -E '^(imports|warning|verdict):'
  imports:    __gmon_start__ (weak) slab_dstrdup
  warning:    imports __gmon_start__ (weak): the module takes only the host's functions, the C library's string functions and the run time's one-time guard
  verdict:    a 32-bit big-endian MIPS control manager can load it

A needed library's name that is empty shows as such, in its place:

  $ python3 -c '
  > import sys; data = bytearray(open(sys.argv[1], "rb").read())
  > data[data.index(b"libstdc++.so.6\0")] = 0; open("empty_needed.so", "wb").write(data)
  > ' "$FIXTURES/mips_needs_libm.so"
  $ deskhost inspect empty_needed.so | grep -E '^(needed|warning):'
  needed:     (empty) libm.so.6 libgcc_s.so.1 libc.so.6
  warning:    needs (empty) libm.so.6 libgcc_s.so.1: the module takes nothing beyond the C++ run time and the C library
  warning:    needs libc.so.6: a uClibc-ng userland lacks it

Each userland's loader finds the C library and itself under names of its
own, and a module built against one C library names them: a
stack-protected module built against glibc names its loader too, which
holds the guard. musl's loader takes any libc.* as its C library, but has
no ld.so.1; uClibc-ng's userland has neither name:

  $ deskhost inspect "$FIXTURES/mips_stack_protected.so" | grep -E '^needed:|needs'
  needed:     libc.so.6 ld.so.1
  warning:    needs ld.so.1: a musl userland lacks it
  warning:    needs libc.so.6 ld.so.1: a uClibc-ng userland lacks them

With uClibc-ng's C library named instead (libc.so.0, patched in over
libc.so.6), glibc's userland lacks that, and musl's takes it as its own:

  $ python3 -c '
  > import sys; data = bytearray(open(sys.argv[1], "rb").read())
  > at = data.index(b"libc.so.6\0"); data[at:at + 9] = b"libc.so.0"; open("uclibc_named.so", "wb").write(data)
  > ' "$FIXTURES/mips_stack_protected.so"
  $ deskhost inspect uclibc_named.so | grep -E '^needed:|needs'
  needed:     libc.so.0 ld.so.1
  warning:    needs libc.so.0: a glibc userland lacks it
  warning:    needs ld.so.1: a musl userland lacks it
  warning:    needs ld.so.1: a uClibc-ng userland lacks it

A name read from the file shows its control bytes escaped, so that the
file cannot steer the terminal (here malloc's name begins with an escape
sequence):

  $ python3 -c '
  > import sys; data = bytearray(open(sys.argv[1], "rb").read())
  > at = data.index(b"malloc\0"); data[at:at + 6] = b"\x1b[2Jma"; open("escape.so", "wb").write(data)
  > ' "$FIXTURES/mips_malloc.so"
  $ deskhost inspect escape.so | grep -E '^(imports|warning):'
  imports:    \x1b[2Jma slab_dstrdup
  warning:    imports \x1b[2Jma: the module takes only the host's functions, the C library's string functions and the run time's one-time guard
  warning:    needs libc.so.6: a uClibc-ng userland lacks it

A file cut short cannot be loaded, whatever else is in it
(module_check_here.t shows its type, sections and verdict):

  $ head -c 200 "$FIXTURES/mips_release_1.so" > cut.so
  $ deskhost inspect cut.so | grep -E '^(exports|verdict):'
  exports:    (none)
  verdict:    a 32-bit big-endian MIPS control manager cannot load it: truncated: the file has 200 bytes, its program headers end at byte * (glob)
  $ head -c 600 "$FIXTURES/mips_release_1.so" > segments_cut.so
  $ deskhost inspect segments_cut.so | grep -E '^(sections|verdict):'
  sections:   lost with the end of the file
  verdict:    a 32-bit big-endian MIPS control manager cannot load it: truncated: the file has 600 bytes, its segments end at byte *; no readable hash table: the loader finds no symbol (glob)

Cut after its segments, it loads, and only the tools that read sections
miss what is gone:

  $ head -c 2000 "$FIXTURES/mips_release_1.so" > tail_cut.so
  $ deskhost inspect tail_cut.so | grep -E '^(sections|verdict):'
  sections:   damaged (the table ends past the end of the file)
  verdict:    a 32-bit big-endian MIPS control manager can load it

Section headers that point past the end of the file, or a table of zeros,
leave the loader's view as it was (e_shoff is the word at byte 32 of an
ELF32 header):

  $ python3 -c '
  > import sys; data = bytearray(open(sys.argv[1], "rb").read())
  > shoff = int.from_bytes(data[32:36], "big"); shnum = int.from_bytes(data[48:50], "big")
  > open("zeroed.so", "wb").write(data[:shoff] + bytes(40 * shnum) + data[shoff + 40 * shnum:])
  > data[32:36] = (0x7ffffff0).to_bytes(4, "big"); open("past.so", "wb").write(data)
  > ' "$FIXTURES/mips_release_1.so"
  $ for file in zeroed.so past.so; do deskhost inspect "$file" | grep -E '^(exports|sections|verdict):'; done
  exports:    MeshPlugin_Register
  sections:   damaged (no section holds the dynamic segment)
  verdict:    a 32-bit big-endian MIPS control manager can load it
  exports:    MeshPlugin_Register
  sections:   damaged (the table ends past the end of the file)
  verdict:    a 32-bit big-endian MIPS control manager can load it

The build id is read from the note segments as far as they span the
file's size in all, so that many overlapping ones cannot have the file
read over and over: with a note segment over the whole file first (in
place of the second program header, .reginfo's), the build id's own comes
too late:

  $ python3 -c '
  > import sys; data = bytearray(open(sys.argv[1], "rb").read())
  > at = 52 + 32; data[at:at + 24] = b"".join(n.to_bytes(4, "big") for n in (4, 0, 0, 0, len(data), len(data)))
  > open("notes_first.so", "wb").write(data)
  > ' "$FIXTURES/mips_release_1.so"
  $ deskhost inspect notes_first.so | grep -E '^(build id|verdict):'
  build id:   (none)
  verdict:    a 32-bit big-endian MIPS control manager can load it

A name longer than 256 bytes is cut there, "..." after it: no name that
decides the verdict is so long, and many symbols whose names point into
one long text would otherwise make a report that grows with the square of
the file's size. Here malloc's name is made 300 bytes long, at the end of
the file, within a string table made to reach it (the tags DT_STRTAB,
DT_SYMTAB and DT_STRSZ are 5, 6 and 10):

  $ python3 -c '
  > import sys, itertools; data = bytearray(open(sys.argv[1], "rb").read())
  > word = lambda at: int.from_bytes(data[at:at + 4], "big")
  > put = lambda at, value: data.__setitem__(slice(at, at + 4), value.to_bytes(4, "big"))
  > dynamic = next(word(at + 4) for at in range(52, 52 + 32 * int.from_bytes(data[44:46], "big"), 32) if word(at) == 2)
  > tags = {word(at): at + 4 for at in itertools.takewhile(lambda at: word(at) != 0, itertools.count(dynamic, 8))}
  > strings, symbols = word(tags[5]), word(tags[6])
  > malloc = next(at for at in itertools.count(symbols, 16) if word(at) == data.index(b"malloc\0") - strings)
  > put(malloc, len(data) - strings); put(tags[10], len(data) + 301 - strings)
  > open("long_name.so", "wb").write(data + b"m" * 300 + b"\0")
  > ' "$FIXTURES/mips_malloc.so"
  $ deskhost -o json inspect long_name.so | python3 -c '
  > import json, sys; print([(name[:4] + ".." + name[-4:], len(name)) for name in json.load(sys.stdin)["imports"]])'
  [('mmmm..m...', 259), ('slab..rdup', 12)]

The JSON form lists the warnings and refusals for a script:

  $ deskhost -o json inspect "$FIXTURES/mips_malloc.so" | python3 -c '
  > import json, sys; o = json.load(sys.stdin); print(o["loadable"], o["refusals"], len(o["warnings"]), o["ok"])'
  True [] 2 True
