#!/usr/bin/env bash
# Runs COMMAND as a make runs a sub-make: every make that COMMAND runs, at
# any depth, takes its jobs from one jobserver. Under a make that passes its
# own (MAKEFLAGS names it), that is the build's; otherwise MAKE -jJOBS
# serves one of JOBS jobs, with COMMAND as its one recipe.
# Usage: sub-build.sh MAKE JOBS COMMAND [ARGUMENT...]
set -euo pipefail
usage() {
    echo "usage: $0 MAKE JOBS COMMAND [ARGUMENT...]   (JOBS a positive whole number)" >&2
    exit 2
}
[ $# -ge 3 ] || usage
make=$1 jobs=$2
shift 2
[[ $jobs =~ ^[1-9][0-9]*$ ]] || usage

if [[ " ${MAKEFLAGS:-} " == *" --jobserver-auth="* ]]; then
    exec "$@"
fi
makefile=$(mktemp)
trap 'rm -f "$makefile"' EXIT
# Quoted for bash, and each $ doubled, which make would read as its own.
command=$(printf '%q ' "$@")
printf 'SHELL := /bin/bash\n.PHONY: sub-build\nsub-build:\n\t+@%s\n' "${command//\$/\$\$}" >"$makefile"
"$make" --no-print-directory -j"$jobs" -f "$makefile"
