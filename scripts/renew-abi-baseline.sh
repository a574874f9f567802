#!/usr/bin/env bash
# Renews the committed ABI baseline from the target build, on purpose: run it
# only when a change to MeshPlugin_Register or UIMod_Ops is meant, and commit
# the new baseline with that change.
# Usage: renew-abi-baseline.sh
set -euo pipefail
cd "$(dirname "$0")/.." || exit 1
[ $# -eq 0 ] || { echo "usage: $0" >&2; exit 2; }
cmake --preset mips >/dev/null
cmake --build --preset mips --target mesh_plugin
abidw --no-corpus-path --no-comp-dir-path --no-show-locs --short-locs --drop-undefined-syms \
    --out-file abi/libmesh_plugin.mips.abi build/mips/src/pelnor-plugin/libmesh_plugin.so.0
git --no-pager diff --stat -- abi/
