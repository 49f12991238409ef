#!/usr/bin/env bash
# Creates a fresh Wine prefix at the given path (once).
# "test-home" makes it one for the unit tests: a virtual desktop (windows then live in one X window
# of Wine's own, which makes starting and closing test programs much faster on a bare X server), and
# the user's shell folders (application data, documents, desktop) under %TARNWICK_TEST_HOME%, which
# every test process points at a fresh folder. "program" leaves windows as X windows of their own,
# for driving the program as a user would.
# Usage: wine-prefix.sh PREFIX test-home|program
set -euo pipefail
prefix="$1"
kind="${2:-}"
[ -f "$prefix/.tarnwick-ready" ] && exit 0
mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"
# Wine links the profile's folders to those of $HOME: keep them inside the prefix.
export HOME="$prefix/home"
mkdir -p "$HOME"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
(
    flock 9
    [ -f "$prefix/.tarnwick-ready" ] && exit 0
    wineboot --init >/dev/null 2>&1
    # A crash ends the program with a backtrace on stderr instead of waiting for a click.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    if [ "$kind" = test-home ]; then
        wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >/dev/null 2>&1
        folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
        for entry in 'AppData=AppData\Roaming' 'Local AppData=AppData\Local' 'Personal=Documents' \
                     'Desktop=Desktop' 'My Music=Music'; do
            wine reg add "$folders" /v "${entry%%=*}" /t REG_EXPAND_SZ \
                /d "%TARNWICK_TEST_HOME%\\${entry#*=}" /f >/dev/null 2>&1
        done
    fi
    wineserver -w
    touch "$prefix/.tarnwick-ready"
) 9>"$prefix.lock"
