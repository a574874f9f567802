#!/usr/bin/env bash
# A session on a terminal, through script(1)'s pseudo-terminal: a prompt,
# and with line editing a line mended before it is sent (typed "et 1",
# Ctrl-A to the line's start, "g"); without it, a line that says so.
#
#   terminal.sh SCRIPT LINE_EDITING(ON|OFF) DESKHOST [EMULATOR...]
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 SCRIPT LINE_EDITING(ON|OFF) DESKHOST [EMULATOR...]" >&2; exit 2; }

script=$1 editing=$2 deskhost=$3
shift 3
command=$(printf '%q ' "$@" "$deskhost")

if [ "$editing" = ON ]; then
    keys='et 1\001g\rquit\r'
else
    keys='get 1\rquit\r'
fi
set +e
screen=$(printf "$keys" | "$script" -qec "$command -q session" /dev/null | tr -d '\r')
status=$?
set -e

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ "$status" -eq 0 ] || fail "exit code $status, expected 0"
grep -qF 'deskhost> ' <<<"$screen" || fail "no prompt"
# Typed ahead, the lines are echoed before the prompts that read them.
grep -qE '^(deskhost> )?1 loop_prevention_state 2 \(enabled\)$' <<<"$screen" || fail "get 1 was not served"
if [ "$editing" = ON ]; then
    ! grep -qF 'no line editing' <<<"$screen" || fail "says it has no line editing"
else
    grep -qF 'deskhost: no line editing in this build' <<<"$screen" || fail "does not say it has no line editing"
fi
if [ $failures -ne 0 ]; then
    printf -- '--- screen:\n%s\n' "$screen"
    exit 1
fi
echo "ok: terminal session, line editing $editing"
