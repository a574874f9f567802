#!/usr/bin/env bash
# End-to-end cases of deskhost: each runs the program as a process and checks
# its exit code, its standard output and its standard error.
#
#   e2e.sh --list FEATURES
#   e2e.sh CASE DESKHOST MODULE FIXTURES [EMULATOR...]
#
# Columns: name | exit code | arguments | stdout checks | stderr checks.
# A name may be followed by [FEATURE] or [!FEATURE]: the case is listed only
# when the build has that feature (inspect, editing, mips-fixtures, native: deskhost
# and the modules are the desk's own), or lacks it.
# Checks are separated by ';' (\; is a ';' inside one):  =TEXT  the whole output is TEXT (\n for a
# line break; '=' alone: empty), +TEXT contains it, -TEXT does not contain
# it, ~ERE some line matches, #N exactly N lines, #N:TEXT exactly N lines
# contain TEXT. A trace line's time stamp is matched with ~ and $STAMP.
# In the arguments, @NAME@ stands for a file or directory the driver makes
# or a fixture the build made; '< FILE' at the end feeds sessions/FILE to
# standard input (else it is empty); @MOVED@ first runs a copy of deskhost
# in another tree, beside which the empty_entry fixture stands where the
# module would.
set -euo pipefail

cases=$(cat <<'TABLE'
walk                 | 0 | -r @EMPTY@ walk                     | =1 loop_prevention_state 2 (enabled)\n2 capture_topology_trace_is_running 0 (not running) | +info: [src/pelnor-plugin/mesh_plugin:;+zicmd_loop_prevention_state_data_ready(): Received line "1";+set_loop_prevention_state(): Cached loop prevention state changed to 2;#2
get_by_name          | 0 | get loop_prevention_state           | =1 loop_prevention_state 2 (enabled) | +changed to 2
get_by_id            | 0 | -r @EMPTY@ get 2                    | =2 capture_topology_trace_is_running 0 (not running) |
get_by_hex_id        | 0 | -r @EMPTY@ get 0x2                  | =2 capture_topology_trace_is_running 0 (not running) |
get_by_hex_id_upper  | 0 | -q get 0X0001                       | =1 loop_prevention_state 2 (enabled) | =
module_named         | 0 | -m @MODULE@ get 1                   | =1 loop_prevention_state 2 (enabled) |
default_module_beside_exe | 1 | @MOVED@ table                  | ~^ 0 module_name +"broken"$ | =deskhost: MeshPlugin_Register left getValue empty
options_after_request | 0 | get 1 -q -r @EMPTY@                | =1 loop_prevention_state 2 (enabled) | =
set_disable          | 0 | set loop_prevention_state 1         | =setValue: 0\n1 loop_prevention_state 1 (disabled) | #4;+Received line "0";+changed to 1
set_enable           | 0 | -d 0,flag set 1 2                   | =setValue: 0\n1 loop_prevention_state 2 (enabled) | +changed to 1;+Received line "1";+changed to 2
set_refused          | 1 | set 1 0                             | =setValue: -1\n1 loop_prevention_state 2 (enabled) | +error: [src/pelnor-plugin/mesh_plugin:;+LoopPreventionState::UNKNOWN is not allowed;+deskhost: loop_prevention_state takes 1 (disabled) or 2 (enabled), not '0'
set_refused_quiet    | 1 | -q set 1 3                          | =setValue: -1\n1 loop_prevention_state 2 (enabled) | =deskhost: loop_prevention_state takes 1 (disabled) or 2 (enabled), not '3'
set_refused_dash     | 1 | -q set 1 -- -1                      | =setValue: -1\n1 loop_prevention_state 2 (enabled) | =deskhost: loop_prevention_state takes 1 (disabled) or 2 (enabled), not '-1'
set_read_only        | 1 | -q -r @EMPTY@ set 2 1               | =setValue: -1\n2 capture_topology_trace_is_running 0 (not running) | =deskhost: capture_topology_trace_is_running is read-only
set_answered_otherwise | 1 | -q -d 0 set 1 2                   | =setValue: 0\n1 loop_prevention_state 1 (disabled) | =deskhost: loop_prevention_state is 1 (disabled), not 2: meshd answered "0"
set_failed           | 1 | -q -d 1,fail set 1 2                | =setValue: 0\n1 loop_prevention_state 0 (unknown) | =deskhost: ipc: "ldap ldap set_loop_prevention_enabled 1" failed: meshd closed the connection without an answer\ndeskhost: loop_prevention_state is 0 (unknown), not 2: "ldap ldap set_loop_prevention_enabled 1" failed\ndeskhost: ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits
set_no_answer        | 1 | -q -d 1,silent -t 200 set 1 1       | =setValue: 0\n1 loop_prevention_state 0 (unknown) | =deskhost: ipc: "ldap ldap set_loop_prevention_enabled 0" failed: no answer from meshd within 200 ms\ndeskhost: loop_prevention_state is 0 (unknown), not 1: "ldap ldap set_loop_prevention_enabled 0" got no answer\ndeskhost: ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits
set_not_sent_down    | 1 | -q -d 1,down set 1 1                | =setValue: -1\n1 loop_prevention_state 0 (unknown) | #3;+ipc: "ldap ldap set_loop_prevention_enabled 0" not accepted: meshd is down;+deskhost: loop_prevention_state is 0 (unknown), not 1: "ldap ldap set_loop_prevention_enabled 0" was not sent
set_not_sent_noipc   | 1 | -q -d 1,noipc set 1 2               | =setValue: -1\n1 loop_prevention_state 0 (unknown) | #3;+deskhost: ipc: no handle for the command of setValue 1 "2";+deskhost: ipc: no handle for the command of getValue 1;+deskhost: loop_prevention_state is 0 (unknown), not 2: no IPC handle, so nothing was sent
set_garbage_answer   | 1 | -d 1,garbage set 1 2                | =setValue: 0\n1 loop_prevention_state 0 (unknown) | +changed to 2;+Received unknown loop prevention state "enabled";+changed to 0;+deskhost: loop_prevention_state is 0 (unknown), not 2: meshd answered "enabled"
set_traced           | 0 | -v set 1 1                          | =setValue: 0\n1 loop_prevention_state 1 (disabled) | ~^deskhost: $STAMP ipc: "ldap ldap set_loop_prevention_enabled 0" sent to meshd$;~^deskhost: $STAMP ipc: "ldap ldap set_loop_prevention_enabled 0" answered "0"$;#2:sent to meshd
table                | 0 | table                               | #23;-null;~^ 0 module_name +"meshd"$;~^ 1 init +libmesh_plugin\.so\.0\+0x[0-9a-f]+$;~^13 freeString +libmesh_plugin\.so\.0\+0x[0-9a-f]+$;~^14 unassigned +0xa5a5a5a5 \(as the host left it\)$;~^21 hookK +libmesh_plugin\.so\.0\+0x[0-9a-f]+$;~^22 trailer +1$ |
table_empty_entry    | 1 | -m @EMPTY_ENTRY@ table              | #23;#1:null (the host needs it);~^ 5 getValue +null \(the host needs it\)$;~^ 6 getName +empty_entry\.so\+0x[0-9a-f]+$;~^ 7 checkId +null$ | =deskhost: MeshPlugin_Register left getValue empty
empty_entry_get      | 1 | -m @EMPTY_ENTRY@ get 1              | = | =deskhost: MeshPlugin_Register left getValue empty
daemon_0             | 0 | -d 0 get 1                          | =1 loop_prevention_state 1 (disabled) | +Received line "0";+changed to 1
daemon_1             | 1 | -d 1 set 1 1                        | =setValue: 0\n1 loop_prevention_state 2 (enabled) | +Received line "1";-changed to 1;+deskhost: loop_prevention_state is 2 (enabled), not 1: meshd answered "1"
daemon_garbage       | 3 | -d garbage get 1                    | =1 loop_prevention_state 0 (unknown) | +error: [src/pelnor-plugin/mesh_plugin:;+Received unknown loop prevention state "enabled";-changed to;+deskhost: loop_prevention_state is 0 (unknown): meshd answered "enabled"
daemon_silent        | 3 | -d silent -t 200 get 1              | =1 loop_prevention_state 0 (unknown) | =deskhost: ipc: "ldap ldap show_loop_prevention_enabled" failed: no answer from meshd within 200 ms\ndeskhost: loop_prevention_state is 0 (unknown): "ldap ldap show_loop_prevention_enabled" got no answer\ndeskhost: ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits
daemon_fail          | 3 | -d fail get 1                       | =1 loop_prevention_state 0 (unknown) | =deskhost: ipc: "ldap ldap show_loop_prevention_enabled" failed: meshd closed the connection without an answer\ndeskhost: loop_prevention_state is 0 (unknown): "ldap ldap show_loop_prevention_enabled" failed\ndeskhost: ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits
daemon_fail_traced   | 3 | -v -d fail get 1                    | =1 loop_prevention_state 0 (unknown) | #5;~^deskhost: $STAMP ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd$;~^deskhost: $STAMP ipc: "ldap ldap show_loop_prevention_enabled" failed: meshd closed the connection without an answer$;#2:sent to meshd
daemon_down          | 3 | -d down get 1                       | =1 loop_prevention_state 0 (unknown) | =deskhost: ipc: "ldap ldap show_loop_prevention_enabled" not accepted: meshd is down\ndeskhost: ipc: "ldap ldap show_loop_prevention_enabled" not accepted: meshd is down\ndeskhost: loop_prevention_state is 0 (unknown): "ldap ldap show_loop_prevention_enabled" was not sent
no_ipc               | 3 | -n get 1                            | =1 loop_prevention_state 0 (unknown) | #5;#2:zicmd_execute_command(): Pelnor IPC endpoint is not set;+deskhost: ipc: no handle for the command of init;+deskhost: ipc: no handle for the command of getValue 1;-changed to
no_ipc_traced        | 3 | -v -n get 1                         | =1 loop_prevention_state 0 (unknown) | ~^deskhost: $STAMP ipc: no handle for the command of init$;~^deskhost: $STAMP ipc: no handle for the command of getValue 1$;-sent to meshd
handle_asked_twice   | 0 | -q -m @HANDLE_TWICE@ -d 0,1 session < read_wait_read.session | =1 reply 0\n1 reply 1 | =deskhost: ipc: "ldap ldap show_loop_prevention_enabled" still waits for an answer as deskhost exits
known_reads_need_no_ipc | 0 | -q -d 1,noipc,flag session < unknown_reads.session | =1 loop_prevention_state 2 (enabled)\n1 loop_prevention_state 2 (enabled)\n1 loop_prevention_state 2 (enabled) | =
pid_live             | 0 | -r @LIVE@ get capture_topology_trace_is_running | =2 capture_topology_trace_is_running 1 (running) |
pid_dead             | 0 | -r @DEAD@ get 2                     | =2 capture_topology_trace_is_running 0 (not running) |
pid_not_a_number     | 0 | -r @JUNK@ get 2                     | =2 capture_topology_trace_is_running 0 (not running) |
pid_traced_live      | 0 | -q -v -r @LIVE@ get 2               | =2 capture_topology_trace_is_running 1 (running) | ~^deskhost: $STAMP pidfile: "[^"]*/live/var/run/capture_topology_trace\.pid": PID [0-9]+, running\; returns [0-9]+$
pid_traced_dead      | 0 | -q -v -r @DEAD@ get 2               | =2 capture_topology_trace_is_running 0 (not running) | ~^deskhost: $STAMP pidfile: "[^"]*/dead/var/run/capture_topology_trace\.pid": PID [0-9]+, no such process\; returns -1$
pid_traced_junk      | 0 | -q -v -r @JUNK@ get 2               | =2 capture_topology_trace_is_running 0 (not running) | ~^deskhost: $STAMP pidfile: "[^"]*/junk/var/run/capture_topology_trace\.pid": no PID in it\; returns -1$
pid_traced_missing   | 0 | -q -v -r @EMPTY@ get 2              | =2 capture_topology_trace_is_running 0 (not running) | ~^deskhost: $STAMP pidfile: "[^"]*/empty/var/run/capture_topology_trace\.pid": cannot open: No such file or directory\; returns -1$
quiet                | 0 | -q -r @EMPTY@ walk                  | =1 loop_prevention_state 2 (enabled)\n2 capture_topology_trace_is_running 0 (not running) | =
quiet_keeps_errors   | 1 | -q -n set 1 1                       | =setValue: -1\n1 loop_prevention_state 0 (unknown) | #4;-Pelnor IPC endpoint;+deskhost: loop_prevention_state is 0 (unknown), not 1: no IPC handle, so nothing was sent
json_get             | 0 | -q -o json get 1                    | ={"request":"get","id":1,"name":"loop_prevention_state","text":"2","meaning":"enabled","ok":true} | =
json_walk            | 0 | -q -r @EMPTY@ --output json walk    | ={"request":"walk","values":[{"id":1,"name":"loop_prevention_state","text":"2","meaning":"enabled"},{"id":2,"name":"capture_topology_trace_is_running","text":"0","meaning":"not running"}],"ok":true} | =
json_set             | 0 | -q -o json set 1 1                  | ={"request":"set","asked":"1","setValue":0,"id":1,"name":"loop_prevention_state","text":"1","meaning":"disabled","ok":true} | =
json_set_failed      | 1 | -q -o json -d 1,fail set 1 2        | ={"request":"set","asked":"2","setValue":0,"id":1,"name":"loop_prevention_state","text":"0","meaning":"unknown","why":"loop_prevention_state is 0 (unknown), not 2: \\"ldap ldap set_loop_prevention_enabled 1\\" failed","ok":false} | #3
json_error           | 1 | -q -o json get nosuch               | ={"request":"get","error":"no value named 'nosuch'","ok":false} | =deskhost: no value named 'nosuch'
json_table           | 0 | -q -o json table                    | ~^\{"request":"table","fields":\[\{"index":0,"field":"module_name","content":"\\"meshd\\""\},.*\{"index":22,"field":"trailer","content":"1"\}\],"ok":true\}$;#1 | =
json_session         | 0 | -q -o json session < write_then_read.session | #2;+{"request":"set","asked":"1","setValue":0,;+{"request":"get","id":1,"name":"loop_prevention_state","text":"1","meaning":"disabled","ok":true} | =
session_cache_life   | 3 | -v -d fail,flag session < cache_life.session | =1 loop_prevention_state 0 (unknown)\n1 loop_prevention_state 2 (enabled)\n1 loop_prevention_state 2 (enabled) | #2:sent to meshd;#1:answered "1";~^deskhost: $STAMP ipc: "ldap ldap show_loop_prevention_enabled" sent to meshd$
session_unknown_reads | 3 | -q -v -d fail session < unknown_reads.session | =1 loop_prevention_state 0 (unknown)\n1 loop_prevention_state 0 (unknown)\n1 loop_prevention_state 0 (unknown) | #4:sent to meshd
session_write_then_read | 0 | -v session < write_then_read.session | =setValue: 0\n1 loop_prevention_state 1 (disabled)\n1 loop_prevention_state 1 (disabled) | #2:sent to meshd;#1:"ldap ldap set_loop_prevention_enabled 0" sent to meshd
session_failure_requery | 1 | -q -v session < failure_requery.session | =1 loop_prevention_state 2 (enabled)\nsetValue: 0\n1 loop_prevention_state 0 (unknown)\n1 loop_prevention_state 2 (enabled) | #3:sent to meshd;+"ldap ldap set_loop_prevention_enabled 0" failed: meshd closed the connection without an answer;+loop_prevention_state is 0 (unknown), not 1: "ldap ldap set_loop_prevention_enabled 0" failed
session_mode         | 3 | -q -d fail session < mode_switch.session | =1 loop_prevention_state 0 (unknown)\n1 loop_prevention_state 1 (disabled) | #2
session_wait_for_ms  | 3 | -q -v -d fail,silent -t 5000 session < wait_for_ms.session | =1 loop_prevention_state 0 (unknown)\n1 loop_prevention_state 0 (unknown) | #3:sent to meshd;-no answer
session_bad_lines    | 2 | -q -r @EMPTY@ session < bad_lines.session | #2;+1 loop_prevention_state 2 (enabled) | #4;+deskhost: line 1: unknown request 'frob' (walk, get, set, table, mode, wait, quit);+deskhost: line 2: usage: get NAME|ID;+deskhost: line 3: unknown daemon mode 'maybe';+deskhost: line 4: bad wait 'soon'
session_failed_request | 1 | -q session < failed_request.session | =1 loop_prevention_state 2 (enabled) | =deskhost: no value named 'nosuch'
session_quit         | 0 | -q session < quit.session           | =1 loop_prevention_state 2 (enabled) | =
session_empty        | 0 | -q session                          | = | =
inspect_module [native] | 1 | inspect @MODULE@                 | ~^class: +ELF[0-9]+$;~^soname: +libmesh_plugin\.so\.0$;~^exports: +MeshPlugin_Register$;~^imports: +__cxa_guard_acquire __cxa_guard_release clogger__err clogger__info and [0-9]+ more$;~^build id: +[0-9a-f]{40}$;~^verdict: +a 32-bit big-endian MIPS control manager cannot load it: ELF64, not ELF32\; little endian, not big endian\; [^ ]+, not MIPS$;-fp abi | =
inspect_default [native] | 1 | inspect                          | ~^file: +/.*/src/pelnor-plugin/libmesh_plugin\.so\.0$ | =
inspect_no_register [native] | 1 | inspect @NO_REGISTER@        | ~^exports: +MeshPlugin_Unregister$;~\; no MeshPlugin_Register\; extra export MeshPlugin_Unregister$ | =
inspect_not_elf [inspect] | 1 | inspect @TEXT@                   | = | ~^deskhost: .*/text\.so is not an ELF file$
inspect_missing [inspect] | 1 | inspect @MISSING@                | = | ~^deskhost: cannot read .*/missing\.so: No such file or directory$
inspect_json [inspect] | 1 | -o json inspect @NO_REGISTER@     | ~^\{"request":"inspect","file":"[^"]*/no_register\.so",.*"exports":\["MeshPlugin_Unregister"\],.*"loadable":false,.*"no MeshPlugin_Register","extra export MeshPlugin_Unregister"\],.*"ok":false\}$;#1 | =
inspect_mips_module [mips-fixtures] | 0 | inspect @MIPS_MODULE@ | ~^class: +ELF32$;~^byte order: +big endian$;~^machine: +MIPS$;~^type: +shared object$;~^fp abi: +FPXX: hard float, 32-bit CPU, any FPU$;~^isa: +MIPS32r2$;~^soname: +libmesh_plugin\.so\.0$;~^exports: +MeshPlugin_Register$;~^imports: +slab_dstrdup$;~^verdict: +a 32-bit big-endian MIPS control manager can load it$ | =
inspect_mips_no_register [mips-fixtures] | 1 | inspect @MIPS_NO_REGISTER@ | ~^exports: +\(none\)$;~^verdict: +a 32-bit big-endian MIPS control manager cannot load it: no MeshPlugin_Register$ | =
inspect_mips_extra_export [mips-fixtures] | 1 | inspect @MIPS_EXTRA_EXPORT@ | ~^exports: +MeshPlugin_Register extra_entry$;~^verdict: +a 32-bit big-endian MIPS control manager cannot load it: extra export extra_entry$ | =
help                 | 0 | --help                              | ~^usage: deskhost ;~--daemon MODES;~^  session ;~^  inspect \[FILE\] |
usage_no_request     | 2 | -q                                  | = | =deskhost: no request given\; see deskhost --help
usage_unknown        | 2 | frob                                | = | =deskhost: unknown request 'frob' (walk, get, set, table, inspect, session)
usage_session_only   | 2 | wait                                | = | =deskhost: unknown request 'wait' (walk, get, set, table, inspect, session)
usage_arguments      | 2 | set 1                               | = | =deskhost: usage: deskhost [options] set NAME|ID VALUE
usage_inspect_arguments | 2 | inspect a b                      | = | =deskhost: usage: deskhost [options] inspect [FILE]
usage_bad_option     | 2 | -x walk                             | = | =deskhost: unknown option '-x'\; see deskhost --help
usage_bad_long_option | 2 | walk --frob                        | = | =deskhost: unknown option '--frob'\; see deskhost --help
usage_module_needs_file | 2 | walk -m                          | = | =deskhost: option -m needs a file
usage_module_needs_file_long | 2 | walk --module                | = | =deskhost: option --module needs a file
usage_daemon_needs_modes | 2 | -qd                             | = | =deskhost: option -d needs modes
usage_bad_mode       | 2 | -d 1,maybe walk                     | = | =deskhost: option -d: unknown daemon mode 'maybe' (flag, 0, 1, garbage, silent, fail, down, noipc)
usage_bad_timeout    | 2 | -t 0 walk                           | = | =deskhost: option -t: bad timeout '0' (1 to 60000 ms)
usage_bad_root       | 2 | -r @MISSING@ get 2                  | = | ~^deskhost: option -r: .*/missing\.so is not a directory$;#1
usage_bad_output     | 2 | --output=xml walk                   | = | =deskhost: option --output: unknown output 'xml' (text, json)
missing_file         | 1 | -m @MISSING@ walk                   | = | #1;+deskhost: cannot load module: ;+No such file
not_a_module         | 1 | -m @TEXT@ walk                      | = | #1;+deskhost: cannot load module: 
no_register          | 1 | -m @NO_REGISTER@ walk               | = | #1;+has no MeshPlugin_Register
unknown_name         | 1 | -q get nosuch                       | = | =deskhost: no value named 'nosuch'
unknown_id           | 1 | -q get 3                            | = | =deskhost: no value with id 3
unknown_id_zero      | 1 | -q set 0 1                          | = | =deskhost: no value with id 0
unknown_id_hex       | 1 | -q get 0x3                          | = | =deskhost: no value with id 0x3
unknown_id_too_large | 1 | -q get 99999999999999999999         | = | =deskhost: no value with id 99999999999999999999
unknown_id_not_hex   | 1 | -q get 0x1g                         | = | =deskhost: no value named '0x1g'
TABLE
)

# What a trace line's time stamp looks like.
STAMP='\[[0-9]+\.[0-9]{3}\]'

trim() { local text=$1; text=${text#"${text%%[![:space:]]*}"}; printf '%s' "${text%"${text##*[![:space:]]}"}"; }

# The case's name, and whether the build's features admit it.
name_of() { local name=$1; trim "${name%%[*}"; }
admitted() {  # name_column features
    local column=$1 features=" $2 " wanted
    [[ $column == *'['*']'* ]] || return 0
    wanted=${column#*[}
    wanted=${wanted%%]*}
    if [[ $wanted == '!'* ]]; then
        [[ $features != *" ${wanted#!} "* ]]
    else
        [[ $features == *" $wanted "* ]]
    fi
}

if [ "${1-}" = --list ]; then
    while IFS='|' read -r column _; do
        if admitted "$column" "${2-}"; then name_of "$column"; echo; fi
    done <<<"$cases"
    exit 0
fi

[ $# -ge 4 ] || { echo "usage: $0 --list FEATURES | CASE DESKHOST MODULE FIXTURES [EMULATOR...]" >&2; exit 2; }
wanted=$1 deskhost=$2 module=$3 fixtures=$4
shift 4
emulator=("$@")
sessions=$(dirname "$0")/sessions

row=$(awk -F'|' -v name="$wanted" '{ n = $1; sub(/\[.*/, "", n); gsub(/[ \t]/, "", n) } n == name' <<<"$cases")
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
input=/dev/null
if [[ $arguments == *'<'* ]]; then
    input=$sessions/$(trim "${arguments##*<}")
    arguments=$(trim "${arguments%<*}")
fi
if [[ $arguments == @MOVED@* ]]; then
    # The copy's tree has the same shape, with another module in the module's place.
    arguments=${arguments#@MOVED@}
    beside=$(realpath --relative-to="$(dirname "$deskhost")" "$module")
    mkdir -p "$work/moved/bin"
    cp "$deskhost" "$work/moved/bin/"
    deskhost=$work/moved/bin/$(basename "$deskhost")
    mkdir -p "$(dirname "$work/moved/bin/$beside")"
    cp "$fixtures/empty_entry.so" "$work/moved/bin/$beside"
fi
# The table's words, each with its placeholders filled in: a path with
# blanks in it stays one argument.
fill() {
    local word=$1
    word=${word//@EMPTY@/$work/empty}
    word=${word//@LIVE@/$work/live}
    word=${word//@DEAD@/$work/dead}
    word=${word//@JUNK@/$work/junk}
    word=${word//@TEXT@/$work/text.so}
    word=${word//@MISSING@/$work/missing.so}
    word=${word//@MODULE@/$module}
    word=${word//@NO_REGISTER@/$fixtures/no_register.so}
    word=${word//@EMPTY_ENTRY@/$fixtures/empty_entry.so}
    word=${word//@HANDLE_TWICE@/$fixtures/handle_twice.so}
    word=${word//@MIPS_MODULE@/$fixtures/mips_module.so}
    word=${word//@MIPS_NO_REGISTER@/$fixtures/mips_no_register.so}
    word=${word//@MIPS_EXTRA_EXPORT@/$fixtures/mips_extra_export.so}
    printf '%s' "$word"
}
read -ra words <<<"$arguments"
argv=()
for word in "${words[@]}"; do argv+=("$(fill "$word")"); done

set +e
"${emulator[@]}" "$deskhost" "${argv[@]}" <"$input" >"$work/stdout" 2>"$work/stderr"
status=$?
set -e

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

check() {  # stream file checks
    local stream=$1 file=$2 checks=$3 check count
    local -a list
    checks=${checks//\\;/$'\x1e'}  # an escaped ';' stays apart until the split is done
    IFS=$'\x1f' read -ra list <<<"${checks//;/$'\x1f'}"
    for check in "${list[@]}"; do
        check=$(trim "${check//$'\x1e'/;}")
        check=${check//\$STAMP/$STAMP}
        case $check in
        '') ;;
        =*) [ "$(cat "$file")" = "$(printf '%b' "${check#=}")" ] || fail "$stream is not: ${check#=}" ;;
        +*) grep -qF -- "${check#+}" "$file" || fail "$stream lacks: ${check#+}" ;;
        -*) ! grep -qF -- "${check#-}" "$file" || fail "$stream has: ${check#-}" ;;
        '~'*) grep -qE -- "${check#\~}" "$file" || fail "$stream has no line matching: ${check#\~}" ;;
        '#'*:*)
            count=${check%%:*}
            [ "$(grep -cF -- "${check#*:}" "$file")" -eq "${count#\#}" ] ||
                fail "$stream has not ${count#\#} lines with: ${check#*:}" ;;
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
    echo "--- deskhost ${argv[*]}${input:+ <$input}"
    echo "--- stdout:"; cat "$work/stdout"
    echo "--- stderr:"; cat "$work/stderr"
    exit 1
fi
echo "ok: $wanted"
