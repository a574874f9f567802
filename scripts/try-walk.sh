#!/usr/bin/env bash
# Quick start: installs what is missing, builds the module and deskhost
# natively, and walks the module's values. Options go to deskhost, e.g.
#   scripts/try-walk.sh -d 0      (the mesh daemon reports the flag off)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build build/native --target deskhost >/dev/null
exec build/native/desk-host/deskhost "$@" walk
