#!/usr/bin/env bash
# Runs a command with a /dev/shm and a /var/tmp of its own. JACK keeps its server registry in
# /dev/shm with eight slots, and a server that dies by SIGKILL (as some tests make it) never gives
# its slot back; the framework's single-instance lock lives in /var/tmp. Neither must leak between
# test runs on one machine.
set -euo pipefail
if [ -z "${TARNWICK_PRIVATE_SHM:-}" ]; then
    exec unshare -m env TARNWICK_PRIVATE_SHM=1 bash "$0" "$@"
fi
mount --make-rprivate /
mount -t tmpfs -o size=512m tmpfs /dev/shm
mount -t tmpfs -o size=64m tmpfs /var/tmp
exec "$@"
