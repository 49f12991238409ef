#!/usr/bin/env bash
# The whole program as a user runs it: a JACK server with the dummy back-end, the program's output
# wired to its own input, a click on "Measure VEXO", and a normal close of the window.
# Expects a display (ctest runs under xvfb-run). Screenshots go to the folder given as $2.
set -euo pipefail
program="$1"
shots="${2:-.}"
scripts="$(cd "$(dirname "$0")" && pwd)"
. "$scripts/program-helpers.sh"
# Longer than the 5-80 ms stalls of the virtual machines this runs on, which make the dummy
# back-end's timer late (an xrun) in almost every run at short periods.
period="${TARNWICK_E2E_PERIOD:-2048}"
mkdir -p "$shots"

home=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-home-XXXXXX")
# Always 20 characters: libjack 1.9.21 corrupts its heap for server names of some lengths (24, 40).
server=$(printf 'tarnwick-%05d-%05d' $(( $$ % 100000 )) "$RANDOM")
export HOME="$home" JACK_DEFAULT_SERVER="$server" JACK_NO_AUDIO_RESERVATION=1
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
folder="$home/.config/Tarnwick"
applog="$folder/Tarnwick application log.txt"
results="$folder/Tarnwick measurements log.txt"
archive="$folder/Log table data archive.xml"
settings="$folder/Tarnwick.settings"

jackpid="" apppid="" holderpid=""
cleanup() {
    [ -n "$holderpid" ] && kill "$holderpid" 2>/dev/null || true
    [ -n "$apppid" ] && kill "$apppid" 2>/dev/null || true
    [ -n "$jackpid" ] && kill "$jackpid" 2>/dev/null || true
    wait 2>/dev/null || true
    [ -n "${TARNWICK_KEEP_TEST_HOME:-}" ] || rm -rf "$home"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; [ -f "$applog" ] && tail -n 40 "$applog"; exit 1; }

startJack() {
    jackd -n "$server" -R -d dummy -r 48000 -p "$period" >"$home/jackd.log" 2>&1 &
    jackpid=$!
    if ! waitFor 10 jack_lsp -s "$server"; then
        kill "$jackpid" 2>/dev/null || true; wait "$jackpid" 2>/dev/null || true
        jackd -n "$server" -d dummy -r 48000 -p "$period" >"$home/jackd.log" 2>&1 &
        jackpid=$!
        waitFor 10 jack_lsp -s "$server" || { cat "$home/jackd.log"; fail "jackd did not start"; }
    fi
}

startJack

holdWindowManagerAtoms "$home" || fail "cannot reach the display"

started=$(date +%s%N)
"$program" >"$home/program.out" 2>&1 &
apppid=$!

# --all: pid and name must both match, or another program's "Tarnwick" window would do.
findWindow() { timeout 20 xdotool search --all --sync --onlyvisible --pid "$apppid" --name '^Tarnwick$' | head -n 1; }
wid=$(findWindow) || fail "no window"
echo "window shown after $(( ($(date +%s%N) - started) / 1000000 )) ms"

hasPorts() { jack_lsp -s "$server" | grep -qx 'Tarnwick:out_1' && jack_lsp -s "$server" | grep -qx 'Tarnwick:in_1'; }
waitFor 20 hasPorts || fail "the program opened no JACK ports"
jack_connect -s "$server" Tarnwick:out_1 Tarnwick:in_1 || fail "cannot connect the loop"
sleep 0.5
# The framework may replace the first window it shows once it becomes resizable.
wid=$(findWindow) || fail "no window"

linesBefore=$(wc -l < "$results")

moreLines() { [ "$(wc -l < "$results")" -gt "$linesBefore" ]; }

# "Measure VEXO" sits at (16, 352, 288, 32) in the Main tab, which starts 112 pixels down.
measure() {
    xdotool mousemove --window "$wid" 160 480 click 1
    clicked=$(date +%s%N)
    waitFor 10 moreLines || fail "no results-file line after the click"
    echo "result written $(( ($(date +%s%N) - clicked) / 1000000 )) ms after the click"
    linesBefore=$(wc -l < "$results")
}

# A loaded machine may cause an xrun, which the program rightly flags as an audio glitch: measure
# again then. Any other run must be a valid measurement of one period.
attempts=10
for attempt in $(seq 1 "$attempts"); do
    measure
    verdict=$(python3 - "$results" <<'PY'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8"), skipinitialspace=True))
header = next(r for r in rows if r and r[0] == "Date/Time")
last = dict(zip(header, rows[-1]))
print(last["Valid"], last["Measured VEXO"], last["Audio Glitch"], sep="|")
PY
)
    echo "attempt $attempt: $verdict ($(tail -n 1 "$results"))"
    case "$verdict" in
        *"|True") ;;
        "True|$period|False") break ;;
        *) fail "a run without an audio glitch is not a valid measurement of $period samples (valid|samples|glitch: $verdict)" ;;
    esac
    [ "$attempt" -lt "$attempts" ] || fail "an audio glitch in all $attempts runs"
    sleep 1
    # Close the warning box that explains the failed attempt.
    for box in $(xdotool search --all --onlyvisible --pid "$apppid" --name '.' 2>/dev/null); do
        [ "$box" = "$wid" ] || xdotool key --window "$box" Return 2>/dev/null || true
    done
    sleep 0.3
done

grep -q '<ROW ' "$archive" || fail "the archive holds no row"

xdotool mousemove --window "$wid" 1 1
sleep 0.3
timeout 30 import -window "$wid" "$shots/end-to-end-main-tab.png" || true

# The Log tab's button is the second one of the tab bar at the bottom.
read -r _ height < <(xdotool getwindowgeometry "$wid" | awk '/Geometry/ { split($2, s, "x"); print s[1], s[2] }')
xdotool mousemove --window "$wid" 100 $(( height - 15 )) click 1
sleep 0.3
timeout 30 import -window "$wid" "$shots/end-to-end-log-tab.png" || true

python3 "$scripts/close-window.py" "$wid" "$apppid" || fail "the program did not act on its first close request"
waitFor 20 sh -c "! kill -0 $apppid" || fail "the program did not quit after its window was closed"
wait "$apppid" || fail "the program ended with an error"
apppid=""

grep -q 'WindowWidth="840"' "$settings" || fail "window settings not written: $(cat "$settings" 2>/dev/null)"
python3 -c 'import sys; sys.exit(not open(sys.argv[1], "rb").read().endswith(b"Shutting down app\r\n" + b"*" * 58 + b"\n\n\r\n"))' "$applog" \
    || fail "the two closing lines are not the last lines of the application log"
echo "end to end: valid $period-sample measurement, archive row, settings and closing lines written"
