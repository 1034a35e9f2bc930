#!/usr/bin/env bash
# Runs the key latency bench on a JACK dummy server (period 64 at 48 kHz, real-time
# scheduling where allowed) under an Xvfb display of its own; both stop at the end.
#   run.sh <key_latency> <zelbrin> <minimal_keys> [presses]
set -euo pipefail
BENCH=$1 APP=$2 FLOOR=$3 PRESSES=${4:-600}
WORK=$(mktemp -d)
E2E_JACKD_FLAGS=""
source "$(dirname "$0")/../../tests/e2e/servers.sh"
trap 'e2e_cleanup; rm -rf "$WORK"' EXIT
start_servers
"$BENCH" "$APP" "$FLOOR" "$PRESSES"
