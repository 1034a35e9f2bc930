#!/usr/bin/env bash
# Runs the command given in a mount namespace with a /dev/shm of its own where the system
# allows one (as root, or in a user namespace), else as it is. jack2 names a client's
# socket in /dev/shm by the client's name and the user alone, whatever its server: a
# "Zelbrin" client that another test opens at the same moment on a server of its own
# breaks the opening of ours ("Cannot connect to client name = Zelbrin" in the server's
# log, and the port shows as gone).
#   own_shm.sh <program> [arguments...]
set -euo pipefail
flags=(--mount --propagation private)
[ "$(id -u)" -eq 0 ] || flags+=(--user --map-root-user)
if unshare "${flags[@]}" sh -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm' 2>/dev/null; then
    # shellcheck disable=SC2016  # $0 and $@ are the inner shell's
    exec unshare "${flags[@]}" sh -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$0" "$@"' "$@"
fi
echo "note: /dev/shm is shared with the machine's other JACK users (unshare refused a namespace of the test's own)" >&2
exec "$@"
