#!/usr/bin/env bash
# The real program started on a settings file nested far too deep for the framework's recursive
# parser, once as the file's own elements and once as the escaped text of the window's settings
# value: each time the window must show and sane settings must be written at close, and the refused
# file stays beside them as its "(unreadable)" copy.
# Expects a display (ctest runs under xvfb-run) and a private /var/tmp (private-shm.sh).
set -euo pipefail
program="$1"
scripts="$(cd "$(dirname "$0")" && pwd)"
. "$scripts/program-helpers.sh"
depth=40000

home=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-home-XXXXXX")
export HOME="$home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
folder="$home/.config/Tarnwick"
settings="$folder/Tarnwick.settings"

apppid="" holderpid=""
cleanup() {
    [ -n "$apppid" ] && kill "$apppid" 2>/dev/null || true
    [ -n "$holderpid" ] && kill "$holderpid" 2>/dev/null || true
    wait 2>/dev/null || true
    [ -n "${TARNWICK_KEEP_TEST_HOME:-}" ] || rm -rf "$home"
}
trap cleanup EXIT

fail() { echo "FAIL ($kind): $*"; exit 1; }

holdWindowManagerAtoms "$home" || { echo "cannot reach the display"; exit 1; }

for kind in elements escaped; do
    rm -rf "$folder"
    mkdir -p "$folder"
    python3 - "$settings" "$kind" "$depth" <<'PY'
import sys
path, kind, depth = sys.argv[1], sys.argv[2], int(sys.argv[3])
nested = "<a>" * depth + "</a>" * depth
if kind == "escaped":
    nested = nested.replace("<", "&lt;").replace(">", "&gt;")
    value = '<VALUE name="Application" val="%s"/>' % nested
else:
    value = '<VALUE name="Application">%s</VALUE>' % nested
with open(path, "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  %s\n</PROPERTIES>\n' % value)
PY

    "$program" >"$home/program.out" 2>&1 &
    apppid=$!

    # The window is mapped once and then made again when it becomes resizable: wait until the
    # same window has held the default size for half a second.
    wid="" size="" seen=""
    for _ in $(seq 1 60); do
        kill -0 "$apppid" 2>/dev/null || { wait "$apppid" || true; apppid=""; fail "the program ended before its window showed"; }
        wid=$(xdotool search --onlyvisible --pid "$apppid" --name '^Tarnwick$' 2>/dev/null | tail -n 1) || true
        size=""
        [ -n "$wid" ] && size=$(xdotool getwindowgeometry "$wid" 2>/dev/null | awk '/Geometry/ { print $2 }') || true
        [ "$size" = 840x640 ] && [ "$seen" = "$wid" ] && break
        seen=""
        [ "$size" = 840x640 ] && seen="$wid"
        sleep 0.5
    done
    [ "$size" = 840x640 ] && [ "$seen" = "$wid" ] || fail "no window of the default 840 x 640 after 30 s (${size:-none})"

    python3 "$scripts/close-window.py" "$wid" "$apppid" || fail "the program did not act on its first close request"
    waitFor 20 sh -c "! kill -0 $apppid" || fail "the program did not quit after its window was closed"
    wait "$apppid" || fail "the program ended with an error"
    apppid=""

    python3 - "$settings" <<'PY' || fail "settings written at close: $(head -c 400 "$settings")"
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
app = root.find("VALUE[@name='Application']/Application")
assert root.tag == "PROPERTIES" and app is not None
assert (app.get("WindowWidth"), app.get("WindowHeight"), app.get("WindowFullScreen")) == ("840", "640", "0")
assert float(app.get("DesktopScaleFactor")) == 1.0
assert max(len(list(e)) for e in root.iter()) <= 2 and sum(1 for _ in root.iter()) <= 4
PY
    kept="$folder/Tarnwick (unreadable).settings"
    pattern='<a><a><a>'
    [ "$kind" = elements ] || pattern='&lt;a&gt;&lt;a&gt;'
    grep -qF "$pattern" "$kept" 2>/dev/null || fail "the refused file was not kept as $kept"
    echo "$kind: window shown at 840 x 640, sane settings written at close"
done
