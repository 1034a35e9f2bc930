#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the demo timing bench on a JACK dummy server of its own (period 64 at 48 kHz,
# real-time scheduling where allowed: without it the server's late cycles lose messages
# between the sender and the peer), stopped at the end.
#   run.sh <demo_timing> [demo...]
set -euo pipefail
BENCH=$1
shift
WORK=$(mktemp -d)
E2E_JACKD_FLAGS=""
source "$(dirname "$0")/../../tests/e2e/servers.sh"
trap 'e2e_cleanup; rm -rf "$WORK"' EXIT
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
start_jack
"$BENCH" "$@"
