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
  exports:    MeshPlugin_Register extra_entry
  imports:    slab_dstrdup
  sections:   sound
  entries:    not checked: the file is not for the machine deskhost runs on
  warning:    ISA MIPS32r2: a MIPS32 release 1 core, such as the 4Kc, cannot run it
  warning:    FP ABI FPXX, not any: a userland of another float ABI refuses it
  verdict:    a 32-bit big-endian MIPS control manager cannot load it: extra export extra_entry
  [1]
