#!/usr/bin/env bash
# Quick start: installs what is missing, builds the module and deskhost
# natively, and walks the module's values. Options go to deskhost, e.g.
#   scripts/try-walk.sh -d 0      (the mesh daemon reports the flag off)
# Usage: try-walk.sh [DESKHOST-OPTION...]
set -euo pipefail
cd "$(dirname "$0")/.." || exit 1

scripts/install-deps.sh
cmake --preset native >/dev/null
# The build speaks only when it fails.
if ! log=$(cmake --build build/native --target deskhost 2>&1); then
    printf '%s\n' "$log" >&2
    exit 1
fi
exec build/native/desk-host/deskhost "$@" walk
