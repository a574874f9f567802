#!/usr/bin/env bash
# End-to-end cases of deskhost: each runs the program as a process and checks
# its exit code, its standard output and its standard error.
#
#   e2e.sh --list
#   e2e.sh CASE DESKHOST MODULE NO_REGISTER_MODULE [EMULATOR...]
#
# Columns: name | exit code | arguments | stdout checks | stderr checks.
# Checks are separated by ';':  =TEXT  the whole output is TEXT (\n for a
# line break; '=' alone: empty), +TEXT contains it, -TEXT does not contain
# it, ~ERE some line matches, #N exactly N lines.
# In the arguments, @NAME@ stands for a file or directory the driver makes.
set -euo pipefail

cases=$(cat <<'TABLE'
walk                 | 0 | -r @EMPTY@ walk                     | =1 loop_prevention_state 2\n2 capture_topology_trace_is_running 0 | +info: [src/pelnor-plugin/mesh_plugin:;+zicmd_loop_prevention_state_data_ready(): Received line "1";+set_loop_prevention_state(): Cached loop prevention state changed to 2;#2
get_by_name          | 0 | get loop_prevention_state           | =1 loop_prevention_state 2 | +changed to 2
get_by_id            | 0 | -r @EMPTY@ get 2                    | =2 capture_topology_trace_is_running 0 |
module_named         | 0 | -m @MODULE@ get 1                   | =1 loop_prevention_state 2 |
set_disable          | 0 | set loop_prevention_state 1         | =setValue: 0\n1 loop_prevention_state 1 | #4;+Received line "0";+changed to 1
set_enable           | 0 | -d 0,flag set 1 2                   | =setValue: 0\n1 loop_prevention_state 2 | +changed to 1;+Received line "1";+changed to 2
set_refused          | 1 | set 1 0                             | =setValue: -1\n1 loop_prevention_state 2 | +error: [src/pelnor-plugin/mesh_plugin:;+LoopPreventionState::UNKNOWN is not allowed
set_read_only        | 1 | -r @EMPTY@ set 2 1                  | =setValue: -1\n2 capture_topology_trace_is_running 0 | -not allowed
table                | 0 | table                               | #23;-null;~^ 0 module_name +"meshd"$;~^ 1 init +libmesh_plugin\.so\.0\+0x[0-9a-f]+$;~^13 freeString +libmesh_plugin\.so\.0\+0x[0-9a-f]+$;~^14 unassigned +0xa5a5a5a5 \(as the host left it\)$;~^21 hookK +libmesh_plugin\.so\.0\+0x[0-9a-f]+$;~^22 trailer +1$ |
daemon_0             | 0 | -d 0 get 1                          | =1 loop_prevention_state 1 | +Received line "0";+changed to 1
daemon_1             | 0 | -d 1 set 1 1                        | =setValue: 0\n1 loop_prevention_state 2 | +Received line "1";-changed to 1
daemon_garbage       | 0 | -d garbage get 1                    | =1 loop_prevention_state 0 | +error: [src/pelnor-plugin/mesh_plugin:;+Received unknown loop prevention state "enabled";-changed to
daemon_garbage_late  | 0 | -d 1,garbage set 1 2                | =setValue: 0\n1 loop_prevention_state 0 | #7;+changed to 2;+Received unknown loop prevention state "enabled";+changed to 0
daemon_silent        | 0 | -d silent -t 200 get 1              | =1 loop_prevention_state 0 | +deskhost: meshd did not answer "ldap ldap show_loop_prevention_enabled" within 200 ms;-Received line;#2
daemon_silent_late   | 0 | -d 1,silent -t 200 set 1 1          | =setValue: 0\n1 loop_prevention_state 0 | #5;+changed to 2;+did not answer "ldap ldap set_loop_prevention_enabled 0";+changed to 0
daemon_fail          | 0 | -d fail get 1                       | =1 loop_prevention_state 0 | =
daemon_fail_late     | 0 | -d 1,fail set 1 1                   | =setValue: 0\n1 loop_prevention_state 0 | #3;+changed to 2;+changed to 0;-Received line "0"
daemon_fail_traced   | 0 | -v -d fail get 1                    | =1 loop_prevention_state 0 | +ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd;+failed: no answer before the connection closed
daemon_down          | 0 | -d down get 1                       | =1 loop_prevention_state 0 | =
daemon_down_late     | 1 | -d 1,down set 1 1                   | =setValue: -1\n1 loop_prevention_state 0 | #3;+changed to 2;+changed to 0;-Pelnor IPC endpoint
no_ipc               | 0 | -n get 1                            | =1 loop_prevention_state 0 | #2;+error: [src/pelnor-plugin/mesh_plugin:;+zicmd_execute_command(): Pelnor IPC endpoint is not set;-changed to
no_ipc_late          | 1 | -d 1,noipc set 1 2                  | =setValue: -1\n1 loop_prevention_state 0 | #5;+changed to 2;+Pelnor IPC endpoint is not set;+changed to 0
pid_live             | 0 | -r @LIVE@ get capture_topology_trace_is_running | =2 capture_topology_trace_is_running 1 |
pid_dead             | 0 | -r @DEAD@ get 2                     | =2 capture_topology_trace_is_running 0 |
pid_not_a_number     | 0 | -r @JUNK@ get 2                     | =2 capture_topology_trace_is_running 0 |
quiet                | 0 | -q -r @EMPTY@ walk                  | =1 loop_prevention_state 2\n2 capture_topology_trace_is_running 0 | =
quiet_keeps_errors   | 1 | -q -n set 1 1                       | =setValue: -1\n1 loop_prevention_state 0 | =
help                 | 0 | --help                              | ~^usage: deskhost ;~--daemon MODES |
usage_no_request     | 2 | -q                                  | = | #1;+deskhost: no request given
usage_unknown        | 2 | frob                                | = | #1;+deskhost: unknown request 'frob'
usage_arguments      | 2 | set 1                               | = | #1;+deskhost: usage: deskhost [options] set NAME
usage_bad_option     | 2 | -x walk                             | = | #1;+deskhost: bad option '-x'
usage_bad_mode       | 2 | -d 1,maybe walk                     | = | #1;+deskhost: unknown daemon mode 'maybe'
usage_bad_timeout    | 2 | -t 0 walk                           | = | #1;+deskhost: bad timeout '0'
missing_file         | 1 | -m @MISSING@ walk                   | = | #1;+deskhost: cannot load module: ;+No such file
not_a_module         | 1 | -m @TEXT@ walk                      | = | #1;+deskhost: cannot load module: 
no_register          | 1 | -m @NO_REGISTER@ walk               | = | #1;+has no MeshPlugin_Register
unknown_name         | 1 | -q get nosuch                       | = | #1;+deskhost: no value named 'nosuch'
unknown_id           | 1 | -q get 3                            | = | #1;+deskhost: no value with id 3
unknown_id_zero      | 1 | -q set 0 1                          | = | #1;+deskhost: no value with id 0
TABLE
)

trim() { local text=$1; text=${text#"${text%%[![:space:]]*}"}; printf '%s' "${text%"${text##*[![:space:]]}"}"; }

if [ "${1-}" = --list ]; then
    while IFS='|' read -r name _; do trim "$name"; echo; done <<<"$cases"
    exit 0
fi

[ $# -ge 4 ] || { echo "usage: $0 --list | CASE DESKHOST MODULE NO_REGISTER_MODULE [EMULATOR...]" >&2; exit 2; }
wanted=$1 deskhost=$2 module=$3 no_register=$4
shift 4
emulator=("$@")

row=$(awk -F'|' -v name="$wanted" '{ n = $1; gsub(/[ \t]/, "", n) } n == name' <<<"$cases")
[ -n "$row" ] || { echo "no case named $wanted" >&2; exit 2; }
IFS='|' read -r _ expected_exit arguments stdout_checks stderr_checks <<<"$row"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pidfile=var/run/capture_topology_trace.pid
for root in empty live dead junk; do mkdir -p "$work/$root/var/run"; done
echo $$ >"$work/live/$pidfile"
sh -c 'exit 0' & dead=$!
wait "$dead"
echo "$dead" >"$work/dead/$pidfile"
echo "not a pid" >"$work/junk/$pidfile"
echo "not a shared object" >"$work/text.so"

arguments=$(trim "$arguments")
arguments=${arguments//@EMPTY@/$work/empty}
arguments=${arguments//@LIVE@/$work/live}
arguments=${arguments//@DEAD@/$work/dead}
arguments=${arguments//@JUNK@/$work/junk}
arguments=${arguments//@TEXT@/$work/text.so}
arguments=${arguments//@MISSING@/$work/missing.so}
arguments=${arguments//@MODULE@/$module}
arguments=${arguments//@NO_REGISTER@/$no_register}
read -ra argv <<<"$arguments"

set +e
"${emulator[@]}" "$deskhost" "${argv[@]}" >"$work/stdout" 2>"$work/stderr"
status=$?
set -e

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

check() {  # stream file checks
    local stream=$1 file=$2 checks=$3 check
    local -a list
    IFS=';' read -ra list <<<"$checks"
    for check in "${list[@]}"; do
        check=$(trim "$check")
        case $check in
        '') ;;
        =*) [ "$(cat "$file")" = "$(printf '%b' "${check#=}")" ] || fail "$stream is not: ${check#=}" ;;
        +*) grep -qF -- "${check#+}" "$file" || fail "$stream lacks: ${check#+}" ;;
        -*) ! grep -qF -- "${check#-}" "$file" || fail "$stream has: ${check#-}" ;;
        '~'*) grep -qE -- "${check#\~}" "$file" || fail "$stream has no line matching: ${check#\~}" ;;
        '#'*) [ "$(wc -l <"$file")" -eq "${check#\#}" ] || fail "$stream has not ${check#\#} lines" ;;
        *) fail "bad check in the table: $check" ;;
        esac
    done
}

expected_exit=$(trim "$expected_exit")
[ "$status" -eq "$expected_exit" ] || fail "exit code $status, expected $expected_exit"
check stdout "$work/stdout" "$stdout_checks"
check stderr "$work/stderr" "$stderr_checks"

if [ $failures -ne 0 ]; then
    echo "--- deskhost ${argv[*]}"
    echo "--- stdout:"; cat "$work/stdout"
    echo "--- stderr:"; cat "$work/stderr"
    exit 1
fi
echo "ok: $wanted"
