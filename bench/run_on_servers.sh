#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a window bench on a JACK dummy server (period 64 at 48 kHz, real-time scheduling
# where allowed) under an Xvfb display of its own; both stop at the end.
#   run_on_servers.sh <bench> [arguments of the bench...]
set -euo pipefail
WORK=$(mktemp -d)
E2E_JACKD_FLAGS=""
source "$(dirname "$0")/../tests/e2e/servers.sh"
trap 'e2e_cleanup; rm -rf "$WORK"' EXIT
start_servers
"$@"
