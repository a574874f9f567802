#!/usr/bin/env bash
# A sub-build as the device tests' build scripts are: a make of its own,
# here of four fake compiles, each of which marks itself in RUNNING while it
# runs and appends to OUTPUT how many marks it saw.
# Usage: fake-build.sh NAME RUNNING OUTPUT [MAKE_OPTION...]
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 NAME RUNNING OUTPUT [MAKE_OPTION...]" >&2; exit 2; }
name=$1 running=$2 output=$3
shift 3

mkdir -p "$running"
: >"$output.part"
makefile=$(mktemp)
trap 'rm -f "$makefile"' EXIT
cat >"$makefile" <<MAKEFILE
compiles := 1 2 3 4
all: \$(compiles)
\$(compiles):
	@touch '$running/$name-\$@' && ls '$running' | wc -l >>'$output.part' && sleep 0.3 && rm '$running/$name-\$@'
.PHONY: all \$(compiles)
MAKEFILE
make -f "$makefile" "$@"
mv "$output.part" "$output"
