#!/usr/bin/env bash
# deskhost's own runs under valgrind memcheck: each request, each way a
# command fares, sessions and inspect. A run fails on any invalid access, use
# of an uninitialised value or leak, whatever deskhost's own exit status.
#
#   valgrind.sh VALGRIND DESKHOST FIXTURES SESSIONS
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 VALGRIND DESKHOST FIXTURES SESSIONS" >&2; exit 2; }
valgrind=$1 deskhost=$2 fixtures=$3 sessions=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/var/run"
echo $$ >"$work/var/run/capture_topology_trace.pid"

memcheck_status=99
failures=0
# run INPUT ARGUMENT...: deskhost with INPUT on standard input.
run() {
    local input=$1 status
    shift
    set +e
    "$valgrind" -q --error-exitcode=$memcheck_status --leak-check=full \
        --errors-for-leak-kinds=definite,indirect,possible --show-leak-kinds=definite,indirect,possible \
        "$deskhost" "$@" <"$input" >"$work/stdout" 2>"$work/stderr"
    status=$?
    set -e
    if [ "$status" -eq "$memcheck_status" ]; then
        echo "FAIL: deskhost $*${input:+ <$input}"
        cat "$work/stderr"
        failures=$((failures + 1))
    fi
}

run /dev/null -r "$work" walk
run /dev/null -v set loop_prevention_state 1
run /dev/null -d 1,fail set 1 2
run /dev/null -d silent -t 100 get 1
run /dev/null -d down get 1
run /dev/null -n get 1
run /dev/null -d garbage -o json walk
run /dev/null -o json table
run /dev/null -m "$fixtures/empty_entry.so" table
run /dev/null -m "$fixtures/no_register.so" walk
run /dev/null get nosuch
run /dev/null --verbose -Zq walk
run "$sessions/cache_life.session" -v -d fail,flag session
run "$sessions/bad_lines.session" -o json session
run /dev/null inspect
run /dev/null inspect "$fixtures/empty_entry.so"

[ "$failures" -eq 0 ] || exit 1
echo "ok: deskhost's runs are clean under valgrind memcheck"
