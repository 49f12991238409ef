# Sourced by the scripts that drive the real program on the test display.

waitFor() { # seconds, command...
    local limit=$(( $1 * 20 )); shift
    for _ in $(seq 1 "$limit"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done
    return 1
}

# holdWindowManagerAtoms FOLDER: without a window manager the window-manager atoms exist only while
# some client holds them; sets holderpid, which the caller ends.
holdWindowManagerAtoms() {
    python3 "$scripts/close-window.py" --hold >"$1/holder.out" 2>&1 &
    holderpid=$!
    waitFor 10 grep -q ready "$1/holder.out"
}
