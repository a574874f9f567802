The module this build ships (the firmware build's stripped copy) names its
release in its package-metadata note, which the build wrote from the
project's version and the commit of its source (none in a copy without
version control). Natively and under the emulator alike:

  $ [ -n "$MODULE_PACKAGE_METADATA" ] || exit 80

  $ deskhost inspect "$SHIPPED_MODULE" | grep '^package:'
  package:    mesh-plugin [0-9]+\.[0-9]+\.[0-9]+(, commit [0-9a-f]{40})? (re)

The JSON form gives the note's fields as they are:

  $ deskhost -o json inspect "$SHIPPED_MODULE" | python3 -c '
  > import json, os, sys; package = json.load(sys.stdin)["package"]
  > print(package == json.loads(os.environ["MODULE_PACKAGE_METADATA"]), sorted(package)[-2:])'
  True ['name', 'version']
