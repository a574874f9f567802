#!/usr/bin/env bash
# Runs a device host (qemu-mips running device_host, or any program) within
# a time limit, shows its output and says how it ended, as the booted
# device's init does: "exit N", "killed by signal N", "not started" or
# "still running after S s, killed". Succeeds when that is what EXPECT asks:
#   pass   exit 0
#   fail   another exit status, with output that matches PATTERN (a module
#          the host refuses, in the host's words)
#   crash  killed by SIGSEGV (a module that crashes the loader)
# A program killed by another signal, one that cannot be started and one
# that outlasts the limit fail whatever is expected. Where PATTERN is given,
# the output must match it (an extended regular expression over the whole
# output, newlines included) for any EXPECT.
# Usage: run-host.sh EXPECT SECONDS [--output PATTERN] PROGRAM [ARGUMENT...]
set -euo pipefail
usage="usage: $0 pass|fail|crash SECONDS [--output PATTERN] PROGRAM [ARGUMENT...]"
[ $# -ge 3 ] || { echo "$usage" >&2; exit 2; }
expect=$1 seconds=$2
shift 2
pattern=
if [ "$1" = --output ]; then
    [ $# -ge 3 ] || { echo "$usage" >&2; exit 2; }
    pattern=$2
    shift 2
fi
case $expect in
pass | crash) ;;
fail) [ -n "$pattern" ] || { echo "$0: fail needs the refusal's words (--output PATTERN)" >&2; exit 2; } ;;
*) echo "$usage" >&2; exit 2 ;;
esac

sigsegv=11
status=0
output=$(ulimit -c 0 && timeout --kill-after=5 "$seconds" "$@" 2>&1) || status=$?
[ -z "$output" ] || printf '%s\n' "$output"

# timeout's own statuses: 124 the limit, 125 its own failure, 126 and 127 a
# program that could not be run; above 128, killed by a signal (128 + N).
held=false unmet=
case $status in
124) outcome="still running after $seconds s, killed" ;;
125 | 126 | 127) outcome="not started" ;;
*)
    if [ "$status" -gt 128 ]; then
        outcome="killed by signal $((status - 128))"
        if [ "$expect" = crash ] && [ "$status" -eq $((128 + sigsegv)) ]; then
            held=true
        fi
    else
        outcome="exit $status"
        if [ "$expect" = pass ] && [ "$status" -eq 0 ]; then
            held=true
        elif [ "$expect" = fail ] && [ "$status" -ne 0 ]; then
            held=true
        fi
    fi
    case $expect in
    pass) unmet=", expected exit 0" ;;
    fail) unmet=", expected an exit other than 0" ;;
    crash) unmet=", expected SIGSEGV" ;;
    esac
    ;;
esac
if $held && [ -n "$pattern" ] && ! [[ $output =~ $pattern ]]; then
    held=false unmet=", expected output matching $pattern"
fi
if $held; then
    echo "host run: pass ($outcome)"
else
    echo "host run: FAIL ($outcome${unmet})"
    exit 1
fi
