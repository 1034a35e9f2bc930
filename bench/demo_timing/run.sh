#!/usr/bin/env bash
# Runs the demo timing bench on a JACK dummy server of its own (period 64 at 48 kHz),
# stopped at the end.
#   run.sh <demo_timing> [demo...]
set -euo pipefail
BENCH=$1
shift
WORK=$(mktemp -d)
source "$(dirname "$0")/../../tests/e2e/servers.sh"
trap 'e2e_cleanup; rm -rf "$WORK"' EXIT
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
if declare -F start_jack >/dev/null; then
    start_jack
else
    export JACK_DEFAULT_SERVER="zelbrin-bench-$$"
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 64 >"$WORK/jackd.log" 2>&1 &
    E2E_PIDS+=($!)
    jack_wait -w -t 10 >/dev/null 2>&1 || { cat "$WORK/jackd.log" >&2; exit 1; }
fi
"$BENCH" "$@"
