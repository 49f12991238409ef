#!/usr/bin/env bash
# Runs the full-disk tests in a private mount namespace, where they may mount small tmpfs disks.
set -euo pipefail
exec unshare --mount --propagation private "$@"
