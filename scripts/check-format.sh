#!/usr/bin/env bash
# Checks that the tracked C and C++ sources keep the style of .clang-format;
# each difference is shown as clang-format's warning. To mend a file:
# clang-format-14 -i FILE.
# Usage: check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.." || exit 1
[ $# -eq 0 ] || { echo "usage: $0" >&2; exit 2; }

git ls-files -z '*.c' '*.h' '*.cpp' | xargs -0 clang-format-14 --dry-run -Werror
