#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Compiles each source for syntax only with a Windows compiler, all at once.
#   windows_syntax.sh <compiler> "<flag;flag;...>" <source>...
set -uo pipefail
CXX=$1
IFS=';' read -r -a FLAGS <<<"$2"
shift 2
pids=()
for source in "$@"; do
    # -Wno-attributes: the Linux build of Qt's headers declares no DLL imports.
    "$CXX" -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror -Wno-attributes \
        "${FLAGS[@]}" "$source" &
    pids+=($!)
done
status=0
i=0
for source in "$@"; do
    wait "${pids[i]}" || { echo "FAIL: $source does not compile for Windows" >&2; status=1; }
    i=$((i + 1))
done
[ $status -eq 0 ] && echo "PASS: $# sources compile for Windows"
exit $status
