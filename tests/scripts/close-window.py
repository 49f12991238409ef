#!/usr/bin/env python3
"""Asks an X window to close, as a window manager's close button does (WM_DELETE_WINDOW).

Given the program's process id too, waits for the process to end and fails (exit status 1) when it
still runs 15 seconds after the request: a user closes a window once. It then asks once more, only
to tell in its message whether a second request would have ended the program.

With --hold, interns the window-manager atoms and keeps them alive until killed: on a bare X server
without a window manager they do not exist, and a program started then never learns them."""
import ctypes
import os
import signal
import sys
import time


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


ATOMS = [b"WM_PROTOCOLS", b"WM_DELETE_WINDOW", b"WM_TAKE_FOCUS", b"WM_STATE", b"WM_CHANGE_STATE",
         b"_NET_WM_PING"]

FIRST_REQUEST_SECONDS = 15


def main():
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]

    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open display")

    if sys.argv[1] == "--hold":
        for name in ATOMS:
            x.XInternAtom(display, name, 0)
        x.XFlush(display)
        print("ready", flush=True)
        signal.sigwait({signal.SIGTERM, signal.SIGINT})
        return

    window = int(sys.argv[1], 0)

    event = Event()
    event.client.type = 33  # ClientMessage
    event.client.window = window
    event.client.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.client.data[1] = 0  # CurrentTime

    pid = int(sys.argv[2]) if len(sys.argv) > 2 else None

    def ask():
        if not x.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            sys.exit("XSendEvent failed")
        x.XFlush(display)

    ask()

    if pid is not None and alive_after(pid, FIRST_REQUEST_SECONDS):
        print("FAIL: the program still ran %d s after its window was asked to close" % FIRST_REQUEST_SECONDS,
              file=sys.stderr, flush=True)
        ask()
        sys.exit("a second request ended it" if not alive_after(pid, 5.0) else "a second request did not end it either")

    x.XCloseDisplay(display)


def alive_after(pid, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return False
        time.sleep(0.05)
    return True


if __name__ == "__main__":
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM, signal.SIGINT})
    main()
