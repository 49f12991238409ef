#!/usr/bin/env bash
# The Windows program as a user runs it, under Wine: Wine's audio goes through ALSA, whose default
# PCM is made a JACK PCM on a private JACK server (dummy back-end); the program's output port is
# wired to its own input port. The Windows Audio warning box is dismissed, the sample rate is made
# 48 kHz, "Measure VEXO" is clicked five times, and the window is closed normally.
# Usage: end-to-end.sh Tarnwick.exe PREFIX SHOTS   (PREFIX: a Wine prefix made afresh; needs a display)
set -euo pipefail
program="$1"
prefix="$2"
shots="$3"
here="$(cd "$(dirname "$0")" && pwd)"
scripts="$here/../../scripts/windows"
mkdir -p "$shots"

rm -rf "$prefix"
mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"
home="$prefix/home"
mkdir -p "$home"

# Always 20 characters: libjack 1.9.21 corrupts its heap for server names of some lengths.
server=$(printf 'tarnwine-%05d-%05d' $(( $$ % 100000 )) "$RANDOM")
export HOME="$home" JACK_DEFAULT_SERVER="$server" JACK_NO_AUDIO_RESERVATION=1
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME

cat >"$home/.asoundrc" <<'ALSA'
pcm.!default {
    type plug
    slave.pcm "tarnwickjack"
}
pcm.tarnwickjack {
    type jack
    playback_ports { 0 system:playback_1 1 system:playback_2 }
    capture_ports { 0 system:capture_1 1 system:capture_2 }
}
ALSA

jackpid="" apppid=""
cleanup() {
    [ -n "$apppid" ] && kill "$apppid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    [ -n "$jackpid" ] && kill "$jackpid" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    [ -n "${applog:-}" ] && [ -f "$applog" ] && tail -n 40 "$applog"
    exit 1
}

waitFor() { # seconds, command...
    local limit=$(( $1 * 10 )); shift
    for _ in $(seq 1 "$limit"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}

step() { echo "$(date +%T) $*"; }

# The runs are made at 48 kHz, where Wine's 10 ms period and the program's default buffer are both
# 480 samples and JACK's period is two of them: every tick hands over whole buffers. (At 44.1 kHz
# Wine's 441-sample packets beat against the 480-sample buffer, and any late wake-up moves the loop
# by a few samples.)
rate=48000
# No loop through Wine is shorter than one of its 10 ms periods, and the program finds no delay
# beyond its capture: the 200-sample test pattern and half a second.
winePeriod=$(( rate / 100 ))
captureLength=$(( 200 + rate / 2 ))
# The virtual machines this runs on stall all their processors for 5-80 ms twice a second. After a
# stall longer than its period the dummy back-end restarts its clock from that moment, out of step
# with Wine's own 10 ms timer, and now and then such a shift made the loop a period longer for good;
# a 20 ms period rides out most stalls. Their processors also resume at different moments: the
# server and Wine share one processor so that a stall holds them alike, and the server runs
# synchronously so that it never starts a cycle before Wine's JACK clients have finished the last one.
# The loop runs on the highest processor the test may use, the program's main thread on the lowest.
read -r guiCpu cpu < <(python3 -c 'import os; a = os.sched_getaffinity(0); print(min(a), max(a))')
taskset -c "$cpu" jackd -S -n "$server" -d dummy -r "$rate" -p 960 >"$home/jackd.log" 2>&1 &
jackpid=$!
waitFor 10 jack_lsp -s "$server" || { cat "$home/jackd.log"; fail "jackd did not start"; }

step "creating the Wine prefix"
bash "$scripts/wine-prefix.sh" "$prefix" program
folder=$(echo "$prefix"/drive_c/users/*/AppData/Roaming | tr ' ' '\n' | grep -v '/Public/' | head -n 1)/Tarnwick
applog="$folder/Tarnwick application log.txt"
results="$folder/Tarnwick measurements log.txt"
archive="$folder/Log table data archive.xml"
settings="$folder/Tarnwick.settings"

step "starting the program"
taskset -c "$cpu" wine "$program" >"$home/program.out" 2>&1 &
apppid=$!

tarnwickWindows() { xdotool search --onlyvisible --name '^Tarnwick$' 2>/dev/null || true; }
size() { xdotool getwindowgeometry "$1" 2>/dev/null | awk '/Geometry/ { split($2, s, "x"); print s[1], s[2] }'; }
width() { size "$1" | cut -d' ' -f1; }

# The main window is 840 pixels wide; Wine may replace its X window while the program sets it up.
findMain() {
    main=""
    for w in $(tarnwickWindows); do [ "$(width "$w")" = 840 ] && main="$w"; done
    [ -n "$main" ]
}
waitFor 60 findMain || fail "no main window"
step "main window shown"

# Opening the default Windows Audio device takes a while of probing; then the warning box comes.
# Wine's short-lived windows while the main window is set up are not it: the box keeps its size.
findBox() {
    local w first
    box=""
    for w in $(tarnwickWindows); do
        first=$(size "$w")
        [ -n "$first" ] && [ "${first%% *}" != 840 ] || continue
        sleep 0.5
        [ "$(size "$w")" = "$first" ] && box="$w"
    done
    [ -n "$box" ]
}
waitFor 90 findBox || fail "no Windows Audio warning box"
step "warning box shown: $(xdotool getwindowgeometry "$box" | tr -s ' \n' ' ')"
sleep 1
timeout 30 import -window "$box" "$shots/wine-windows-audio-warning.png" || true
read -r boxWidth boxHeight < <(size "$box") || fail "the warning box went away before it was dismissed"
# The box's only button, "OK", sits at the bottom in the middle.
xdotool mousemove --window "$box" $(( boxWidth / 2 )) $(( boxHeight - 41 )) click 1
waitFor 10 sh -c "! xdotool getwindowname $box" || fail "the warning box did not close"
findMain || fail "the main window went away"
step "warning box dismissed"

# Wine's ALSA streams become JACK clients of their own (named after the program): wire every
# playback port to the capture port of the same number, keeping their connections to the system.
wireLoop() {
    local ports out in wired=1
    ports=$(jack_lsp -s "$server")
    for out in $(echo "$ports" | grep -E ':out_[0-9]+$'); do
        for in in $(echo "$ports" | grep -E ":in_${out##*:out_}\$"); do
            jack_connect -s "$server" "$out" "$in" 2>/dev/null || true
            jack_lsp -s "$server" -c "$out" | grep -qxF "   $in" && wired=0
        done
    done
    return "$wired"
}
waitFor 60 wireLoop || fail "no JACK loop: $(jack_lsp -s "$server" -c | tr '\n' ' ')"
step "loop wired: $(jack_lsp -s "$server" -c | tr -s ' \n' ' ')"

# The default device opens at 44.1 kHz; "Next sample rate" (16, 396, 144, 24) makes it 48 kHz, which
# reopens Wine's streams as new JACK clients.
xdotool mousemove --window "$main" 80 520 click 1
sleep 4
waitFor 60 wireLoop || fail "no JACK loop at 48 kHz: $(jack_lsp -s "$server" -c | tr '\n' ' ')"
step "48 kHz, loop wired again"

# Processes of this test's Wine prefix among those pgrep finds.
ofThisPrefix() {
    local p
    for p in $(pgrep "$@"); do
        tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$prefix" && echo "$p"
    done
    true
}

# Windows runs its audio engine and a program's audio threads ahead of everything else; Wine leaves
# thread priorities to the process. The program's threads other than its main one (which paints and
# analyses) are made real-time below JACK's clients, and the main thread gets a processor of its own
# where there is one: a measurement's analysis must not delay the loop it measures.
pid=$(ofThisPrefix -x Tarnwick.exe | head -n 1)
[ -n "$pid" ] || fail "no Tarnwick.exe process in this prefix"
realTime=0
for task in /proc/"$pid"/task/*; do
    tid=${task##*/}
    [ "$tid" = "$pid" ] && continue
    chrt -p "$tid" 2>/dev/null | grep -q SCHED_FIFO && continue
    chrt -f -p 3 "$tid" 2>/dev/null && realTime=$(( realTime + 1 ))
done
for ws in $(ofThisPrefix wineserver); do chrt -f -p 3 "$ws" 2>/dev/null && realTime=$(( realTime + 1 )); done
taskset -pc "$guiCpu" "$pid" >/dev/null || fail "the main thread cannot be moved to processor $guiCpu"
step "audio on processor $cpu ($realTime threads real-time), main thread on processor $guiCpu"

# The program's input reserve, Wine's and JACK's buffers find their steady fill in the first seconds.
sleep 20

lines() { [ -f "$results" ] && wc -l <"$results" || echo 0; }
linesBefore=$(lines)
moreLines() { [ "$(lines)" -gt "$linesBefore" ]; }

latencies=()
for run in 1 2 3 4 5; do
    wireLoop || true
    # "Measure VEXO" sits at (16, 352, 288, 32) in the Main tab, which starts 112 pixels down.
    xdotool mousemove --window "$main" 160 480 click 1
    waitFor 60 moreLines || fail "no results-file line after click $run"
    linesBefore=$(lines)
    verdict=$(python3 - "$results" <<'PY'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8"), skipinitialspace=True))
header = next(r for r in reversed(rows) if r and r[0] == "Date/Time")
last = dict(zip(header, rows[-1]))
print(last["Valid"], last["Measured VEXO"], last["Type"], last["Sample Rate"], sep="|")
PY
)
    step "run $run: $verdict"
    latencies+=("$verdict")
    sleep 1
    # A failed run explains itself in a box; close it.
    for w in $(tarnwickWindows); do
        [ "$w" != "$main" ] && xdotool key --window "$w" Return 2>/dev/null || true
    done
    sleep 0.5
done

# One and the same latency in at least 4 of the 5 runs, each of them valid.
read -r sameRuns latency < <(printf '%s\n' "${latencies[@]}" | grep "^True|[0-9]*|Windows Audio|$rate\$" | cut -d'|' -f2 \
                              | sort | uniq -c | sort -rn | head -n 1) || true
[ "${sameRuns:-0}" -ge 4 ] || fail "no latency in at least 4 of 5 valid Windows Audio runs at 48 kHz: ${latencies[*]}"
[ "$latency" -ge "$winePeriod" ] && [ "$latency" -lt "$captureLength" ] \
    || fail "the repeated latency of $latency samples is not between one Wine period ($winePeriod samples) and the capture length ($captureLength samples)"
step "Windows Audio at 48 kHz: $latency samples in $sameRuns of 5 valid runs: ${latencies[*]}"

rows=$(grep -o '<ROW ' "$archive" | wc -l)
[ "$rows" -ge 5 ] || fail "the archive holds $rows rows, not 5"
resultRows=$(python3 - "$results" <<'PY'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8"), skipinitialspace=True))
header = next(r for r in rows if r and r[0] == "Date/Time")
print(sum(1 for r in rows if len(r) == len(header) and r[1] == "Windows Audio"))
PY
)
[ "$resultRows" -ge 5 ] || fail "the results file holds $resultRows rows, not 5"

xdotool mousemove --window "$main" 1 1
sleep 0.5
timeout 30 import -window "$main" "$shots/wine-main-tab.png" || fail "no screenshot of the Main tab"
read -r _ height < <(size "$main") || fail "the main window went away"
# The Log tab's button is the second one of the tab bar at the bottom.
xdotool mousemove --window "$main" 100 $(( height - 15 )) click 1
sleep 1
timeout 30 import -window "$main" "$shots/wine-log-tab.png" || fail "no screenshot of the Log tab"

python3 "$here/../scripts/close-window.py" "$main"
waitFor 30 sh -c "! kill -0 $apppid" || fail "the program did not quit after its window was closed"
wait "$apppid" || fail "the program ended with an error"
apppid=""

grep -q 'WindowWidth="840"' "$settings" || fail "window settings not written: $(cat "$settings" 2>/dev/null)"
python3 -c 'import sys; sys.exit(not open(sys.argv[1], "rb").read().endswith(b"Shutting down app\r\n" + b"*" * 58 + b"\n\n\r\n"))' "$applog" \
    || fail "the closing lines are not the last lines of the application log"
step "end to end under Wine: warning box, $latency samples in $sameRuns runs, results file, archive, settings, closing lines"
