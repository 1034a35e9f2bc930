#!/usr/bin/env bash
# Runs the key latency bench on a JACK dummy server (period 64 at 48 kHz, real-time when
# allowed) under an Xvfb display of its own; both are stopped at the end.
#   run.sh <key_latency> <zelbrin> <minimal_keys> [presses]
set -euo pipefail
BENCH=$1 APP=$2 FLOOR=$3 PRESSES=${4:-600}
WORK=$(mktemp -d)
source "$(dirname "$0")/../../tests/e2e/servers.sh"
trap 'e2e_cleanup; rm -rf "$WORK"' EXIT
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export JACK_DEFAULT_SERVER="zelbrin-bench-$$"
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 64 >"$WORK/jackd.log" 2>&1 &
E2E_PIDS+=($!)
jack_wait -w -t 10 >/dev/null 2>&1 || { cat "$WORK/jackd.log" >&2; exit 1; }
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
E2E_PIDS+=($!)
read -r -t 10 number <&"$displayfd"
export DISPLAY=":$number"
"$BENCH" "$APP" "$FLOOR" "$PRESSES"
