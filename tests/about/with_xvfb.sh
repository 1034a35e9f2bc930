#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# with_xvfb.sh COMMAND [ARGS...]
# Runs COMMAND against an X server of its own: Xvfb picks a free display itself (-displayfd), so
# tests running in parallel never share one, and the server is stopped however COMMAND ends.
set -euo pipefail

display_file=$(mktemp "${TMPDIR:-/tmp}/zelbrin-xvfb.XXXXXX")
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -f "$display_file"
}
trap cleanup EXIT

Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$display_file" </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start"; exit 1; }
    sleep 0.05
done
[ -s "$display_file" ] || { echo "Xvfb gave no display"; exit 1; }

DISPLAY=":$(head -n 1 "$display_file")" QT_QPA_PLATFORM=xcb "$@"
