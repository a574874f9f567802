#!/usr/bin/env bash
# Boots a kernel of the booted device under qemu-system-mips with the image,
# its init running the checks of one list, and reads the console: the
# kernel's page size, init's line for each check of the list ("pass", or
# "FAIL" with the outcome given for the checks that FAILING names), a summary
# that agrees, and the power-off, all within the time limit. The console is
# kept in CONSOLE and shown.
# Usage: boot.sh QEMU KERNEL IMAGE CPU PAGE_SIZE LIST INIT_WORDS CONSOLE [FAILING...]
#   PAGE_SIZE: the kernel's, in bytes
#   LIST: the list of checks on this machine; INIT_WORDS: init's words, the
#   list's path in the image and, if given, each check's time limit in seconds
#   FAILING: NAME=OUTCOME, a check that init must report with the line
#   "init: FAIL NAME (OUTCOME)"
set -euo pipefail
[ $# -ge 8 ] || { echo "usage: $0 QEMU KERNEL IMAGE CPU PAGE_SIZE LIST INIT_WORDS CONSOLE [FAILING...]" >&2; exit 2; }

qemu=$1 kernel=$2 image=$3 cpu=$4 page_size=$5 list=$6 init_words=$7 console=$8
shift 8
declare -A failing=()
for check in "$@"; do
    failing[${check%%=*}]=${check#*=}
done
time_limit=120

# The Malta board without the network card and the graphics, whose option
# ROMs qemu would stop for; power-off ends qemu, as a panic does (at once).
# The kernel is quiet but for warnings, so that no message of its own lands
# in the middle of one of init's lines.
mkdir -p "$(dirname "$console")"
status=0
timeout --kill-after=5 "$time_limit" "$qemu" -M malta -cpu "$cpu" -m 256 -nographic -no-reboot \
    -nic none -vga none -kernel "$kernel" -initrd "$image" \
    -append "console=ttyS0 panic=-1 quiet -- $init_words" </dev/null 2>&1 | tr -d '\r' >"$console" ||
    status=$?
cat "$console"

problems=()
has_line() {
    awk -v line="$1" 'index($0, line) == 1 { found = 1 } END { exit !found }' "$console"
}
case $status in
0) ;;
124) problems+=("no power-off within $time_limit s") ;;
*) problems+=("qemu exited with status $status") ;;
esac
has_line "init: kernel " || problems+=("init did not start")
grep -q "^init: kernel .*, page size $page_size bytes," "$console" ||
    problems+=("init did not report a page size of $page_size bytes")

checks=0 failed=0
while read -r expect name _; do
    [ -n "$expect" ] || continue
    checks=$((checks + 1))
    if [ -n "${failing[$name]+set}" ]; then
        failed=$((failed + 1))
        line="init: FAIL $name (${failing[$name]})"
        grep -qxF "$line" "$console" || problems+=("no line '$line'")
    else
        has_line "init: pass $name (" || problems+=("no line 'init: pass $name (...)'")
    fi
done <"$list"
summary="init: $checks checks: $((checks - failed)) passed, $failed failed"
grep -qx "$summary" "$console" || problems+=("no summary '$summary'")
has_line "reboot: Power down" || problems+=("the kernel did not power off")

if [ ${#problems[@]} -ne 0 ]; then
    printf 'boot: %s\n' "${problems[@]}" >&2
    exit 1
fi
echo "boot: $(basename "$kernel") on $cpu: $checks checks as expected"
