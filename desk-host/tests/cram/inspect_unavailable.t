Inspect in a build without an ELF library, as the cross build is: the
request is known, and says where to run it instead.

  $ case " $DESKHOST_FEATURES " in *" inspect "*) exit 80 ;; esac

  $ deskhost inspect "$MODULE"
  deskhost: inspect is not in this build: it has no ELF library (none is built for the target); inspect the file with a desk build of deskhost
  [1]

--help tells it beside the request:

  $ deskhost --help | grep -A 2 '^  inspect'
    inspect [FILE]       the module's ELF without loading it, and whether the
                         device's control manager could load it
                         (not in this build: no ELF library for the target)
