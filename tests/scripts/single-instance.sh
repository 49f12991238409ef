#!/usr/bin/env bash
# A second start of the program leaves the running one alone and ends without logging anything.
set -euo pipefail
program="$1"

home=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-home-XXXXXX")
trap 'kill "$first" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$home"' EXIT
export HOME="$home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
log="$home/.config/Tarnwick/Tarnwick application log.txt"

"$program" >/dev/null 2>&1 &
first=$!

for _ in $(seq 1 200); do
    [ -s "$log" ] && break
    sleep 0.05
done
[ -s "$log" ] || { echo "first instance wrote no log"; exit 1; }
banners_before=$(grep -c '^Log started: ' "$log")

status=0
timeout 30 "$program" >/dev/null 2>&1 || status=$?
[ "$status" -ne 124 ] || { echo "second instance did not end"; exit 1; }
kill -0 "$first" || { echo "first instance died"; exit 1; }

banners_after=$(grep -c '^Log started: ' "$log")
[ "$banners_before" -eq 1 ] && [ "$banners_after" -eq 1 ] || { echo "banners: $banners_before then $banners_after"; exit 1; }
echo "second start ended with status $status and left the first instance running"
