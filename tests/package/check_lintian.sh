#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_lintian.sh DEB: lintian, Debian's own check of a package, finds no error in DEB.
# Its warnings and notes are printed; an error fails the test and is named.
set -uo pipefail
deb=$1
[ -f "$deb" ] || { echo "SKIP: no Debian package at $deb (scripts/package builds it)"; exit 77; }
command -v lintian >/dev/null || { echo "FAIL: lintian is not installed (scripts/test installs it)"; exit 1; }
report=$(lintian --display-info "$deb" 2>&1)
status=$?
[ -n "$report" ] && echo "$report"
errors=$(grep -E '^E: ' <<<"$report")
if [ -n "$errors" ]; then
    echo "FAIL: lintian reports errors in $deb:"
    echo "$errors"
    exit 1
fi
if [ "$status" -ne 0 ] && ! grep -qE '^[WIP]: ' <<<"$report"; then
    echo "FAIL: lintian failed on $deb with status $status"
    exit 1
fi
echo "PASS: lintian reports no error in $deb ($(grep -cE '^W: ' <<<"$report") warning(s))"
