#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, creating the prefix on first use.
# Usage: wine-run.sh PREFIX PROGRAM [ARGS...]
set -euo pipefail
mkdir -p "$1"
export WINEPREFIX="$(cd "$1" && pwd)"; shift
export HOME="$WINEPREFIX/home"
export WINEDEBUG="${WINEDEBUG:--all}" WINEARCH=win64
# No Mono or Gecko install prompts: the tests need neither.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
bash "$(dirname "$0")/wine-prefix.sh" "$WINEPREFIX" test-home
# A Wine server outlives its programs for a moment and stays bound to the X display it started on;
# a new display (every xvfb-run has one) needs a new server.
display="${DISPLAY:-} ${XAUTHORITY:-}"
# A lingering server keeps Wine's own processes alive between the tests, which saves about a
# second per test program; it ends half a minute after the last one.
if [ "$(cat "$WINEPREFIX/.tarnwick-display" 2>/dev/null)" != "$display" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    printf '%s' "$display" >"$WINEPREFIX/.tarnwick-display"
fi
wineserver -p30 </dev/null >/dev/null 2>&1 || true
# Wine's own processes, which linger with the server, inherit the program's output: give them a
# file, not the caller's pipe, or the caller waits for them too.
output=$(mktemp "${TMPDIR:-/tmp}/tarnwick-wine-XXXXXX")
status=0
wine "$@" </dev/null >"$output" 2>&1 || status=$?
# Now and then Wine ends at once, before the program has printed anything (seen once in about 250
# starts of a whole run, not again in 40 starts of the same case). Every test program prints before
# it can pass or fail, so such a start says nothing about the program: it is started once more.
if [ "$status" -ne 0 ] && [ ! -s "$output" ]; then
    echo "Wine ended with status $status before the program printed anything; starting it once more"
    status=0
    wine "$@" </dev/null >"$output" 2>&1 || status=$?
fi
cat "$output"
rm -f "$output"
exit "$status"
