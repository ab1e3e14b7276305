"""A stand-in for a screen reader on the journey's accessibility bus: a process of its own that
listens for the events a screen reader takes and asks each event's node about itself, and that
takes every key press and release before the application acts on it, as Orca does. Like a screen
reader that has work to do, it looks at the application (its windows' states, over the bus) before
it lets a key go on, so the keys wait for the application's own answers.

It may also keep chosen keys for itself, as Orca does those of its own commands: their press and
release are never delivered to the application.

Run as a program: `screen_reader.py PID [--quick] [KEY...]` listens beside the application of that
process, prints "ready" once it is registered, then "key" for each key event offered to it, or
"took" for one it keeps (each KEY is a key's text as the application reports it, such as "x"), and
runs until it is ended. With --quick it lets each key go on without looking at the application
first. A journey starts it with `ScreenReader`.
"""

import atexit
import os
import select
import subprocess
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

import journey as j  # noqa: E402

EVENTS = (
    "focus:",
    "window:activate",
    "window:deactivate",
    "object:state-changed",
    "object:selection-changed",
    "object:property-change",
    "object:value-changed",
    "object:children-changed",
    "object:active-descendant-changed",
    "object:text-changed",
    "object:text-caret-moved",
)
# Keys with any of Shift, Caps Lock, Control and Alt held, as AT-SPI counts modifiers.
MODIFIER_SETS = range(16)


class ScreenReader:
    """The stand-in, running beside the application `app` until `close`, keeping the keys
    `takes` for itself; `looks`: it looks at the application before it lets a key go on."""

    def __init__(self, app, takes=(), looks=True):
        quick = [] if looks else ["--quick"]
        self.process = subprocess.Popen(
            ["/usr/bin/python3", __file__, str(app.pid), *quick, *takes], stdout=subprocess.PIPE
        )
        # Ended with the journey, however it ends.
        atexit.register(self.close)
        self._said = b""
        j.wait_for(self._ready, "the stand-in screen reader to listen")

    def _read(self):
        out = self.process.stdout.fileno()
        while select.select([out], [], [], 0)[0]:
            chunk = os.read(out, 4096)
            if not chunk:
                break
            self._said += chunk
        if self.process.poll() is not None:
            raise j.JourneyFailure(
                f"the stand-in screen reader ended with {self.process.returncode}: {self._said!r}"
            )
        return self._said.split(b"\n")[:-1]

    def _ready(self):
        return b"ready" in self._read()

    def keys_offered(self):
        """How many key events the application has offered it so far, besides those it took."""
        return self._read().count(b"key")

    def keys_taken(self):
        """How many key events (presses and releases) it has kept for itself so far."""
        return self._read().count(b"took")

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait()


def _application(pid):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        try:
            app = desktop.get_child_at_index(index)
            if app is not None and app.get_process_id() == pid:
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        except GLib.Error:
            continue
    raise SystemExit(f"no application of process {pid} on the accessibility bus")


def _listen(pid, takes, looks):
    app = _application(pid)

    def on_event(event):
        try:
            event.source.get_role_name()
            event.source.get_name()
            event.source.get_state_set()
        except GLib.Error:
            pass

    def on_key(event, *_):
        if event.event_string in takes:
            # Kept: the application never gets the key.
            print("took", flush=True)
            return True
        print("key", flush=True)
        if not looks:
            return False
        try:
            for index in range(app.get_child_count()):
                window = app.get_child_at_index(index)
                if window is not None:
                    window.get_state_set()
        except GLib.Error:
            pass
        # Not taken: the key goes on to the application.
        return False

    events = Atspi.EventListener.new(on_event)
    for event in EVENTS:
        events.register(event)
    keys = Atspi.DeviceListener.new(on_key)
    kinds = (1 << Atspi.EventType.KEY_PRESSED_EVENT) | (1 << Atspi.EventType.KEY_RELEASED_EVENT)
    sync = Atspi.KeyListenerSyncType.SYNCHRONOUS
    if takes:
        sync |= Atspi.KeyListenerSyncType.CANCONSUME
    for modifiers in MODIFIER_SETS:
        Atspi.register_keystroke_listener(keys, None, modifiers, kinds, sync)
    print("ready", flush=True)
    Atspi.event_main()


if __name__ == "__main__":
    arguments = sys.argv[2:]
    _listen(int(sys.argv[1]), set(arguments) - {"--quick"}, "--quick" not in arguments)
