"""Maximises a window as its title bar's button would: the request goes to the window manager over
the display, as a desktop's panel or pager sends it (the _NET_WM_STATE client message of the
window manager conventions), since the journeys' window manager has no key or click bound to
it."""

import ctypes
import ctypes.util
import re
import subprocess

import journey as j

_STATE_ADD = 1
_SOURCE_PAGER = 2
_CLIENT_MESSAGE = 33
_SUBSTRUCTURE_NOTIFY = 1 << 19
_SUBSTRUCTURE_REDIRECT = 1 << 20


class _ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class _Event(ctypes.Union):
    # Xlib's XEvent is as large as 24 longs, whichever event it holds.
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _xlib():
    lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XInternAtom.restype = ctypes.c_ulong
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XSendEvent.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event)
    ]
    lib.XFlush.argtypes = [ctypes.c_void_p]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return lib


def _window_id(title):
    ids = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}$"],
        capture_output=True,
        text=True,
    ).stdout.split()
    j.expect(len(ids) == 1, f"{len(ids)} windows titled {title!r} on the display, not one")
    return int(ids[0])


def maximise(title):
    """Maximises the one window titled `title` and waits until its frame fills the screen's area
    for windows."""
    lib = _xlib()
    display = lib.XOpenDisplay(None)
    j.expect(display, "the display can't be opened")
    try:
        event = _Event()
        message = event.client
        message.type = _CLIENT_MESSAGE
        message.send_event = 1
        message.display = display
        message.window = _window_id(title)
        message.message_type = lib.XInternAtom(display, b"_NET_WM_STATE", 0)
        message.format = 32
        message.data[0] = _STATE_ADD
        message.data[1] = lib.XInternAtom(display, b"_NET_WM_STATE_MAXIMIZED_VERT", 0)
        message.data[2] = lib.XInternAtom(display, b"_NET_WM_STATE_MAXIMIZED_HORZ", 0)
        message.data[3] = _SOURCE_PAGER
        lib.XSendEvent(
            display,
            lib.XDefaultRootWindow(display),
            0,
            _SUBSTRUCTURE_NOTIFY | _SUBSTRUCTURE_REDIRECT,
            ctypes.byref(event),
        )
        lib.XFlush(display)
    finally:
        lib.XCloseDisplay(display)
    room = j.screen_room()
    j.wait_for(lambda: j.frame_on_display(title) == room, f"{title!r} to fill the screen {room}")
