#!/usr/bin/env bash
# Builds the fake sub-builds beside this script with GENERATOR at a limit of
# JOBS (cmake --build --parallel JOBS, and MESH_SUB_BUILD_JOBS under Ninja)
# and fails if more fake compiles than JOBS ever ran at once. Each sub-build
# runs MAKES makes side by side, and gives them MAKE_OPTION, as a script
# that sets its own -j would.
# Usage: check-job-limit.sh CMAKE GENERATOR JOBS WORK_DIR MAKES [MAKE_OPTION...]
set -euo pipefail
[ $# -ge 5 ] || { echo "usage: $0 CMAKE GENERATOR JOBS WORK_DIR MAKES [MAKE_OPTION...]" >&2; exit 2; }
cmake=$1 generator=$2 jobs=$3 work=$4 makes=$5
shift 5

rm -rf "$work"
mkdir -p "$(dirname "$work")"
"$cmake" -S "$(dirname "$0")" -B "$work" -G "$generator" -DMESH_SUB_BUILD_JOBS="$jobs" -DFAKE_MAKES="$makes" \
    "-DFAKE_MAKE_OPTIONS=$*" >"$work.configure.log" 2>&1 || { cat "$work.configure.log" >&2; exit 1; }
"$cmake" --build "$work" --parallel "$jobs"
most=$(cat "$work"/*.done | sort -n | tail -1)
echo "$generator at $jobs jobs: at most $most fake compiles at once"
[ "$most" -le "$jobs" ] || { echo "FAIL: more than $jobs jobs at once" >&2; exit 1; }
