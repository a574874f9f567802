#!/usr/bin/env bash
# A sub-build as the device tests' build scripts are: MAKES makes side by
# side (1 as the scripts have it), each of four fake compiles, each of which
# marks itself in RUNNING while it runs and appends to OUTPUT how many marks
# it saw.
# Usage: fake-build.sh NAME RUNNING OUTPUT MAKES [MAKE_OPTION...]
set -euo pipefail
[ $# -ge 4 ] || { echo "usage: $0 NAME RUNNING OUTPUT MAKES [MAKE_OPTION...]" >&2; exit 2; }
name=$1 running=$2 output=$3 makes=$4
shift 4

mkdir -p "$running"
: >"$output.part"
makefile=$(mktemp)
trap 'rm -f "$makefile"' EXIT
cat >"$makefile" <<MAKEFILE
compiles := 1 2 3 4
all: \$(compiles)
\$(compiles):
	@touch '$running/$name-\$(MAKE_ID)-\$@' && ls '$running' | wc -l >>'$output.part' && sleep 0.3 && rm '$running/$name-\$(MAKE_ID)-\$@'
.PHONY: all \$(compiles)
MAKEFILE
pids=()
for ((id = 1; id <= makes; id++)); do
    make -f "$makefile" MAKE_ID="$id" "$@" &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid"
done
mv "$output.part" "$output"
