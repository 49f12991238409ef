#!/usr/bin/env bash
# The real program's window settings as a user meets them, each run under its own HOME.
#   bad-files: started on damaged window settings, the program shows a normal window and writes
#              sane values when its window is closed.
#   zoom:      three clicks on the zoom-in button grow the window on screen by 1.3 while the size
#              it writes stays the logical one.
# Expects a display (ctest runs under xvfb-run). Screenshots go to the folder given as $3.
set -euo pipefail
program="$1"
mode="$2"
shots="${3:-.}"
scripts="$(cd "$(dirname "$0")" && pwd)"
. "$scripts/program-helpers.sh"
mkdir -p "$shots"

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-window-XXXXXX")
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME

apppid="" holderpid=""
cleanup() {
    [ -n "$apppid" ] && kill "$apppid" 2>/dev/null || true
    [ -n "$holderpid" ] && kill "$holderpid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }

holdWindowManagerAtoms "$work" || fail "cannot reach the display"

home="" wid=""

# start [attributes]: a fresh HOME, with the attributes stored as the window settings when given.
# The framework's single-instance lock lives in /var/tmp for the whole machine, so the program gets
# a private one; the memory limit turns a runaway allocation into a crash instead of starving the
# machine.
start() {
    home=$(mktemp -d "$work/home-XXXXXX")
    mkdir -p "$home/.config/Tarnwick" "$home/var-tmp"
    if [ $# -gt 0 ]; then
        printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="Application">\n    <Application %s/>\n  </VALUE>\n</PROPERTIES>\n' \
            "$1" >"$home/.config/Tarnwick/Tarnwick.settings"
    fi
    HOME="$home" unshare -m sh -c 'mount --bind "$1" /var/tmp && ulimit -v 4000000 && exec "$2"' \
        sh "$home/var-tmp" "$program" >"$home/program.out" 2>&1 &
    apppid=$!
    waitFor 20 findWindow || fail "no window ($(tail -n 5 "$home/program.out"))"
    sleep 0.5
    waitFor 5 findWindow || fail "the window is gone"
}

# The window the program shows first is replaced at once (the framework recreates a natively
# titled window when it becomes resizable), and xdotool gives up when some other test's window
# vanishes while it looks: so the window is looked up afresh before each use.
findWindow() {
    wid=$(xdotool search --all --onlyvisible --pid "$apppid" --name '^Tarnwick$' 2>/dev/null | head -n 1)
    [ -n "$wid" ] && xdotool getwindowgeometry "$wid" >/dev/null 2>&1
}

alive() { kill -0 "$apppid" 2>/dev/null; }

geometry() {
    waitFor 5 findWindow || return 0
    xdotool getwindowgeometry "$wid" 2>/dev/null | awk '/Geometry/ { print $2 }'
}

# Closes the window as a window manager's close button does; the program must end normally.
closeAndWait() {
    waitFor 5 findWindow || fail "the window is gone"
    python3 "$scripts/close-window.py" "$wid" "$apppid" || fail "the program did not act on its first close request"
    waitFor 30 sh -c "! kill -0 $apppid" || fail "the program did not quit after its window was closed"
    local status=0
    wait "$apppid" || status=$?
    apppid=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# Prints the written WindowWidth, WindowHeight, WindowFullScreen and DesktopScaleFactor.
written() {
    python3 - "$home/.config/Tarnwick/Tarnwick.settings" <<'PY'
import sys, xml.etree.ElementTree as ET
app = ET.parse(sys.argv[1]).getroot().find("VALUE[@name='Application']/Application")
print(*(app.get(k, "-") for k in ("WindowWidth", "WindowHeight", "WindowFullScreen", "DesktopScaleFactor")))
PY
}

badFiles() {
    # attributes | window and written width, height | written zoom
    local cases=(
        'WindowWidth="30000" WindowHeight="30000"|10000x10000|1.0'
        'WindowWidth="500" WindowHeight="20000"|840x10000|1.0'
        'DesktopScaleFactor="20"|840x640|1.0'
        'DesktopScaleFactor="50"|840x640|1.0'
        'DesktopScaleFactor="100"|840x640|1.0'
        'DesktopScaleFactor="1e30"|840x640|1.0'
        'DesktopScaleFactor="1e-30"|840x640|1.0'
        'DesktopScaleFactor="1e-45"|840x640|1.0'
        'DesktopScaleFactor="0"|840x640|1.0'
        'DesktopScaleFactor="-1.5"|840x640|1.0'
        'DesktopScaleFactor="NaN"|840x640|1.0'
        'DesktopScaleFactor="inf"|840x640|1.0'
    )
    local entry failed=0
    for entry in "${cases[@]}"; do
        # One subshell per file, so that every file is tried and reported.
        (
            trap '[ -n "$apppid" ] && kill "$apppid" 2>/dev/null || true' EXIT
            IFS='|' read -r attributes size zoom <<<"$entry"
            fail() { echo "FAIL: $attributes: $*"; alive || echo "program output: $(tail -n 20 "$home/program.out")"; exit 1; }
            start "$attributes"
            # Long enough for the first paints, where a huge window brought the framework down.
            sleep 1.5
            alive || fail "the program died after showing its window"
            [ "$(geometry)" = "$size" ] || fail "window of $(geometry), expected $size"
            closeAndWait
            read -r width height fullScreen scale < <(written)
            [ "${width}x${height} $fullScreen $scale" = "$size 0 $zoom" ] \
                || fail "wrote ${width}x${height} full screen $fullScreen zoom $scale"
            echo "$attributes: normal $size window, written back sane"
        ) || failed=$(( failed + 1 ))
    done
    [ "$failed" -eq 0 ] || fail "$failed of ${#cases[@]} damaged settings files"
}

zoom() {
    start
    [ "$(geometry)" = "840x640" ] || fail "first start opened $(geometry)"
    xdotool mousemove --window "$wid" 1 1
    sleep 0.3
    timeout 30 import -window "$wid" "$shots/zoom-1.0.png" || true

    # The zoom-in button sits 47 pixels left of and 25 above the bottom-right corner, in logical
    # pixels; on screen its place grows with the zoom.
    local step expected scale
    for step in 1 2 3; do
        scale=$(awk -v s="$step" 'BEGIN { print 1 + s / 10 }')
        xdotool mousemove --window "$wid" "$(awk -v z="$scale" 'BEGIN { printf "%d", (840 - 37) * (z - 0.1) }')" \
            "$(awk -v z="$scale" 'BEGIN { printf "%d", (640 - 15) * (z - 0.1) }')" click 1
        expected=$(awk -v z="$scale" 'BEGIN { printf "%dx%d", 840 * z + 0.5, 640 * z + 0.5 }')
        if ! waitFor 5 sh -c "xdotool getwindowgeometry $wid 2>/dev/null | grep -q 'Geometry: $expected\$'"; then
            timeout 30 import -window root "$shots/zoom-failed.png" || true
            fail "after zoom $scale the window is $(geometry), expected $expected (mouse: $(xdotool getmouselocation); window $wid; screen in zoom-failed.png)"
        fi
    done
    xdotool mousemove --window "$wid" 1 1
    sleep 0.3
    timeout 30 import -window "$wid" "$shots/zoom-1.3.png" || true

    closeAndWait
    read -r width height fullScreen scale < <(written)
    [ "${width}x${height} $fullScreen" = "840x640 0" ] || fail "zoomed run wrote ${width}x${height} full screen $fullScreen"
    awk -v z="$scale" 'BEGIN { exit !(z > 1.2999 && z < 1.3001) }' || fail "zoomed run wrote zoom $scale"
    echo "zoom 1.3: window $expected on screen, 840x640 written with zoom $scale"
}

case "$mode" in
    bad-files) badFiles ;;
    zoom) zoom ;;
    *) fail "unknown mode $mode" ;;
esac
