#!/usr/bin/env bash
# load_on_userland (common.sh) on each way a run of the host can end: a
# stand-in qemu-mips, alone on PATH with the shell and timeout, exits, is
# killed by a signal or hangs, or is not there. Each row: what the stand-in
# does (shell code; - for none), and the line of
# run-host.sh that the run must print, a pass or the failure. The limit is
# cut to a second.
# Usage: load-on-userland-test.sh SCRATCH
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 SCRATCH" >&2; exit 2; }
scratch=$1
# shellcheck source=firmware-builds/common.sh
source "$(dirname "$0")/common.sh"
host_run_seconds=1

rows=(
    "exit 0|host run: pass (exit 0)"
    "exit 2|host run: FAIL (exit 2, expected exit 0)"
    "kill -SEGV \$\$|host run: FAIL (killed by signal 11, expected exit 0)"
    "exec /bin/sleep 60|host run: FAIL (still running after 1 s, killed)"
    "-|host run: FAIL (not started)"
)

problems=()
for row in "${rows[@]}"; do
    IFS='|' read -r action line <<<"$row"
    rm -rf "$scratch"
    mkdir -p "$scratch/bin"
    ln -s "$(command -v bash)" "$(command -v timeout)" "$scratch/bin/"
    if [ "$action" != - ]; then
        printf '#!/bin/sh\n%s\n' "$action" >"$scratch/bin/qemu-mips"
        chmod +x "$scratch/bin/qemu-mips"
    fi
    status=0
    output=$(PATH="$scratch/bin" && load_on_userland "$scratch/root" 4Kc 2>&1) || status=$?
    want_status=1
    [[ $line == *": pass "* ]] && want_status=0
    if ! grep -qxF "$line" <<<"$output" || [ "$status" -ne "$want_status" ]; then
        problems+=("qemu-mips '$action': status $status, output: $output")
    fi
done

if [ ${#problems[@]} -ne 0 ]; then
    printf 'FAIL: %s\n' "${problems[@]}" >&2
    exit 1
fi
echo "load_on_userland: every way a run ends reported as expected"
