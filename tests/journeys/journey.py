"""Drives the built application in a real window, as a keyboard user and a screen reader would.

A journey script runs inside a private session (tests/journeys/run-journey.sh): its own D-Bus
session with an unlocked keyring, its own X display with a window manager, and the accessibility
bus switched on. This module starts the application and the tool there, finds controls by role and
accessible name through AT-SPI, acts through AT-SPI actions or real key events (XTest, through
xdotool), reads back what the window shows, and waits for states with generous deadlines.

A journey is a table of steps; `run_steps` runs them in order and, when one fails, prints what
the application showed (its accessible tree) before it stops.
"""

import json
import os
import re
import resource
import select
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import traceback

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
import pyatspi  # noqa: E402,F401  (sets up the registry and the Python spellings used below)

# The journeys reach these through this module.
from tree import (  # noqa: E402,F401
    role_of,
    name_of,
    children,
    states,
    has_state,
    is_showing,
    is_enabled,
    is_focused,
    text_of,
    character_count,
    combo_box_value,
    selected_children,
    walk,
    matches,
    find_all,
    dump,
)

# Deadlines are generous: the journeys must hold on a busy machine.
DEADLINE = float(os.environ.get("ORRINDEL_JOURNEY_DEADLINE", "60"))
# So is the wait for each answer over the accessibility bus: the library's own, under a second,
# ran out on a busy machine, and a control's role or name read then came back as none.
Atspi.set_timeout(int(DEADLINE * 1000), int(DEADLINE * 1000))
# The owner's password for the private PAM service the journeys use.
PASSWORD = "journey-password"


class JourneyFailure(Exception):
    pass


class ApplicationEnded(JourneyFailure):
    """The application a step waits on has ended: no wait for it can succeed."""


def wait_for(condition, what, timeout=DEADLINE, interval=0.1):
    """Polls `condition` until it returns something true; returns that, or fails with `what`."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except ApplicationEnded:
            raise
        except (gi.repository.GLib.Error, JourneyFailure) as error:
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise JourneyFailure(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


# ---------------------------------------------------------------------------------------------
# Real key events


def keys(*sequence):
    """Presses keys as a user does (XTest through xdotool), in the window that has the focus:
    names as xdotool spells them, such as "Return", "Tab", "shift+Tab", "ctrl+q"."""
    subprocess.run(["xdotool", "key", "--delay", "40", *sequence], check=True)


def type_text(text):
    """Types text as key presses into the focused control."""
    subprocess.run(["xdotool", "type", "--delay", "20", "--", text], check=True)


def clipboard_text():
    """The clipboard's text, or None when no one offers one."""
    done = subprocess.run(
        ["xclip", "-selection", "clipboard", "-o"], capture_output=True, timeout=30
    )
    return done.stdout.decode() if done.returncode == 0 else None


def _read_bus_events():
    """Hands the accessibility bus's waiting events to this process's listeners."""
    context = gi.repository.GLib.MainContext.default()
    while context.iteration(False):
        pass


class _BusWatch:
    """One kind of event from the accessibility bus, noted in `heard` by `_on_event`. Events are
    read while a journey waits here, so start watching before the keys."""

    def __init__(self, event_type, what):
        self.heard = []
        self._event_type = event_type
        self._what = what
        self._listener = Atspi.EventListener.new(self._on_event)
        self._listener.register(event_type)

    def _on_event(self, event):
        raise NotImplementedError

    def last(self):
        _read_bus_events()
        return self.heard[-1] if self.heard else None

    def next_after(self, count, timeout=DEADLINE):
        """The first thing heard after the first `count`."""

        def arrived():
            _read_bus_events()
            return self.heard[count] if len(self.heard) > count else None

        return wait_for(arrived, self._what, timeout, interval=0.05)

    def close(self):
        self._listener.deregister(self._event_type)


MENU_ITEM_ROLES = ("menu item", "check menu item", "radio menu item")


class FocusWatch(_BusWatch):
    """The controls the focus moves to, as the accessibility bus announces them to a screen
    reader: the way to follow the focus through a popup menu, which the accessible tree does not
    hold."""

    def __init__(self):
        super().__init__("object:state-changed:focused", "the focus to move")
        # For each control in `heard`, whether it is an item of an open menu (not a title on the
        # menu bar).
        self.in_menu = []

    def _on_event(self, event):
        if event.detail1 == 1:
            role = role_of(event.source)
            self.heard.append((role, name_of(event.source)))
            try:
                parent = event.source.get_parent()
            except gi.repository.GLib.Error:
                parent = None
            self.in_menu.append(
                role in MENU_ITEM_ROLES and parent is not None and role_of(parent) != "menu bar"
            )

    def menu_reached(self):
        """Waits until the focus has been heard on an item of an open menu."""

        def reached():
            _read_bus_events()
            return any(self.in_menu)

        wait_for(reached, "a menu to open with the focus on an item", interval=0.05)


class SelectionWatch(_BusWatch):
    """The nodes whose selection changes, as the accessibility bus tells a screen reader (a combo
    box's choice made with its menu closed is heard so). It listens for value changes as well, as
    a screen reader does: only then does Qt's bridge tell of a combo box's selection."""

    def __init__(self):
        super().__init__("object:selection-changed", "a selection to change")
        self._listener.register("object:value-changed")

    def _on_event(self, event):
        if event.type.startswith("object:selection-changed"):
            self.heard.append((role_of(event.source), name_of(event.source)))

    def close(self):
        self._listener.deregister("object:value-changed")
        super().close()


class AnnouncementWatch(_BusWatch):
    """What the application announces, as a screen reader hears it on this desktop: a
    notification (or an alert) that appears, whose name is what is spoken; and when each is
    withdrawn again (it stops showing)."""

    def __init__(self):
        super().__init__("object:state-changed:showing", "an announcement")
        # The node of each announcement in `heard`, and each withdrawal as (how many had been
        # heard, node).
        self.sources = []
        self.withdrawals = []

    def _on_event(self, event):
        if role_of(event.source) not in ("notification", "alert"):
            return
        if event.detail1 == 1:
            self.heard.append(name_of(event.source))
            self.sources.append(event.source)
        else:
            self.withdrawals.append((len(self.heard), event.source))

    def expect_withdrawn(self, index, timeout=DEADLINE):
        """Waits until the announcement heard at `index` is withdrawn: the bus says it stopped
        showing, and asked now, it reports no showing state; fails when it is left showing."""
        source = self.sources[index]

        def withdrawn():
            _read_bus_events()
            told = any(after > index and node == source for after, node in self.withdrawals)
            return told and not is_showing(source)

        wait_for(withdrawn, f"the announcement {self.heard[index]!r} to be withdrawn", timeout)


# ---------------------------------------------------------------------------------------------
# Where windows stand on the display


def _numbers(command, pattern):
    out = subprocess.run(command, capture_output=True, text=True).stdout
    found = re.search(pattern, out)
    return [int(n) for n in found.groups()] if found else None


def frame_on_display(title):
    """The frame of the one window on screen titled `title`, as the display has it: (x, y, width,
    height); None while there is no such window or the window manager has not framed it."""
    ids = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}$"],
        capture_output=True,
        text=True,
    ).stdout.split()
    if len(ids) != 1:
        return None
    info = subprocess.run(["xwininfo", "-id", ids[0]], capture_output=True, text=True).stdout
    area = [
        re.search(rf"{label}:\s+(-?\d+)", info)
        for label in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")
    ]
    sides = _numbers(["xprop", "-id", ids[0], "_NET_FRAME_EXTENTS"], r"= (\d+), (\d+), (\d+), (\d+)")
    if not all(area) or sides is None:
        return None
    x, y, width, height = (int(m.group(1)) for m in area)
    left, right, top, bottom = sides
    return (x - left, y - top, width + left + right, height + top + bottom)


def screen_room():
    """The screen's area that windows may take (without panels): (x, y, width, height)."""
    return tuple(
        _numbers(["xprop", "-root", "_NET_WORKAREA"], r"= (\d+), (\d+), (\d+), (\d+)")
    )


# ---------------------------------------------------------------------------------------------
# The application


class App:
    """The running application: its process and its accessible tree."""

    def __init__(self, session, process=None, log_path=None, pid=None, folder=None):
        self.session = session
        # Absent for an application another program started (kelto hands over to one).
        self.process = process
        self.log_path = log_path
        # Its working folder, where the system writes its core dump if it crashes.
        self.folder = folder
        self.pid = process.pid if process is not None else pid
        # Another program's child is held by a descriptor of the process itself, not by its
        # number: once it ends, its number may soon be another program's, which a signal sent by
        # number would then reach.
        self._pidfd = None
        if process is None:
            try:
                self._pidfd = os.pidfd_open(pid)
            except OSError:
                pass
        self.root = None

    def running(self):
        if self.process is not None:
            return self.process.poll() is None
        if self._pidfd is None:
            return False
        # The descriptor becomes readable when the process ends.
        return not select.select([self._pidfd], [], [], 0)[0]

    def attach(self, timeout=DEADLINE):
        """Waits until the application shows a window on the accessibility bus."""

        def found():
            if not self.running():
                raise ApplicationEnded(f"the application {self.ending()}:\n{self.log()}")
            desktop = Atspi.get_desktop(0)
            for app in children(desktop):
                try:
                    if app.get_process_id() != self.pid:
                        continue
                except gi.repository.GLib.Error:
                    continue
                # Read every property afresh: the tree changes under a journey all the time.
                app.set_cache_mask(Atspi.Cache.NONE)
                if any(is_showing(w) for w in children(app)):
                    return app
            return None

        self.root = wait_for(found, "the application's window on the accessibility bus", timeout)
        # Every journey as a screen reader's user meets it: the stand-in takes each key first.
        if self.session.screen_reader_beside and self.process is not None:
            from screen_reader import ScreenReader

            if getattr(self, "screen_reader", None) is None:
                self.screen_reader = ScreenReader(self)
        return self

    def ending(self):
        """How the process ended, in words; "is running" while it runs."""
        if self.running():
            return "is running"
        if self.process is None:
            return "ended (started by another program: how is not known here)"
        status = self.process.wait()
        if status >= 0:
            return f"ended with exit status {status}"
        try:
            name = signal.Signals(-status).name
        except ValueError:
            name = str(-status)
        dumped = " (core dumped)" if self.core() else ""
        return f"was ended by signal {name}{dumped}"

    def core(self):
        """The core dump the system wrote for the process, if it wrote one where it ran."""
        if self.folder is None:
            return None
        for name in (f"core.{self.pid}", "core"):
            path = os.path.join(self.folder, name)
            if os.path.isfile(path):
                return path
        return None

    def backtrace(self):
        """Every thread's stack as the core dump has it; None without one."""
        core = self.core()
        if core is None or shutil.which("gdb") is None:
            return None
        done = subprocess.run(
            ["gdb", "-batch", "-nx", "-ex", "thread apply all bt", self.session.orrindel, core],
            capture_output=True,
            text=True,
            timeout=300,
        )
        return done.stdout + done.stderr

    def log(self):
        if self.log_path is None:
            return "(started by another program: no output kept)"
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read()[-4000:]
        except OSError:
            return ""

    # Windows -------------------------------------------------------------------------------

    def windows(self):
        return [w for w in children(self.root) if is_showing(w)]

    def active_window(self):
        for window in children(self.root):
            if has_state(window, Atspi.StateType.ACTIVE):
                return window
        shown = self.windows()
        return shown[-1] if shown else None

    # Finding -------------------------------------------------------------------------------

    def find(self, role=None, name=None, within=None, contains=None, timeout=DEADLINE):
        """The one showing control with this role and accessible name; waits for it."""
        scope = within if within is not None else self.root

        def one():
            found = find_all(scope, role, name, True, contains)
            return found[0] if found else None

        what = f"a {role or 'control'}" + (f" named {name!r}" if name is not None else "")
        if contains is not None:
            what += f" showing {contains!r}"

        def one_while_running():
            found = one()
            if found is None and not self.running():
                raise ApplicationEnded(f"the application {self.ending()} while waiting for {what}")
            return found

        return wait_for(one_while_running, what, timeout)

    def find_now(self, role=None, name=None, within=None, contains=None):
        found = find_all(within if within is not None else self.root, role, name, True, contains)
        return found[0] if found else None

    def gone(self, role=None, name=None, within=None, contains=None, timeout=DEADLINE):
        what = f"the {role or 'control'} {name or contains!r} to go away"
        wait_for(lambda: self.find_now(role, name, within, contains) is None, what, timeout)

    def shows(self, text, within=None, timeout=DEADLINE):
        """Waits until some showing control's name or text holds `text`."""
        return self.find(contains=text, within=within, timeout=timeout)

    def focused(self):
        """The control with the keyboard focus, looked for in the active window first. In a list
        that has the focus, its current row holds it (the list itself while it has none)."""

        def holds_focus(node):
            return is_focused(node) and is_showing(node)

        # A container whose focus goes to a control inside it (a focus proxy, a scroll area's
        # viewport) is marked focused as well: the control is what has the focus.
        containers = ("filler", "panel", "layered pane", "scroll pane", "viewport")
        active = self.active_window()
        scopes = ([active] if active is not None else []) + [self.root]
        for scope in scopes:
            found = [node for node in walk(scope) if holds_focus(node)]
            if found:
                controls = [node for node in found if role_of(node) not in containers]
                return (controls or found)[0]
        return None

    # Acting --------------------------------------------------------------------------------

    def act(self, node, action=None):
        """Performs the control's action (its first, or the one named) through AT-SPI."""
        iface = node.get_action_iface()
        if iface is None:
            raise JourneyFailure(f"[{role_of(node)}] {name_of(node)!r} has no action")
        count = Atspi.Action.get_n_actions(iface)
        names = [Atspi.Action.get_action_name(iface, i) for i in range(count)]
        index = 0
        if action is not None:
            wanted = [i for i, n in enumerate(names) if n.lower() == action.lower()]
            if not wanted:
                raise JourneyFailure(
                    f"[{role_of(node)}] {name_of(node)!r} has no action {action!r}: {names}"
                )
            index = wanted[0]
        elif "Press" in names:
            index = names.index("Press")
        Atspi.Action.do_action(iface, index)

    def press(self, name, role="push button", within=None):
        """Presses the enabled button with this accessible name."""
        button = wait_for(
            lambda: next(
                (b for b in find_all(within or self.root, role, name) if is_enabled(b)), None
            ),
            f"an enabled {role} named {name!r}",
        )
        self.act(button)
        return button

    def set_text(self, node, text):
        """Replaces a field's text through AT-SPI, as assistive input does."""
        iface = node.get_editable_text_iface()
        if iface is None:
            raise JourneyFailure(f"[{role_of(node)}] {name_of(node)!r} can't be edited")
        Atspi.EditableText.set_text_contents(iface, text)
        if role_of(node) == "password text":
            # A password field shows no text to read back; its length is all it tells.
            wait_for(lambda: character_count(node) == len(text), f"{name_of(node)!r} to fill")
        else:
            wait_for(lambda: text_of(node) == text, f"{name_of(node)!r} to show {text!r}")

    def fill(self, name, text, role="text", within=None):
        field = self.find(role, name, within)
        self.set_text(field, text)
        return field

    def focus(self, node):
        iface = node.get_component_iface()
        if iface is None or not Atspi.Component.grab_focus(iface):
            raise JourneyFailure(f"[{role_of(node)}] {name_of(node)!r} can't take the focus")
        wait_for(lambda: is_focused(node), f"{name_of(node)!r} to have the focus")

    def wait_focused(self, role=None, name=None, timeout=DEADLINE):
        def check():
            node = self.focused()
            return node if node is not None and matches(node, role, name) else None

        return wait_for(check, f"the focus on a {role or 'control'} named {name!r}", timeout)

    def tab_to(self, role=None, name=None, forward=True, limit=40, where=None):
        """Presses Tab (or Shift+Tab) until the focus is on the control (or on one `where`
        accepts), as a keyboard user does while watching the focus; only key events act,
        AT-SPI just reads."""
        key = "Tab" if forward else "shift+Tab"
        for _ in range(limit):
            node = self.focused()
            if node is not None and (where(node) if where else matches(node, role, name)):
                return node
            before = node
            keys(key)
            # Let the focus move before looking again.
            try:
                wait_for(lambda: self.focused() != before, "the focus to move", timeout=5)
            except JourneyFailure:
                pass
        raise JourneyFailure(f"{key} never reached a {role or 'control'} named {name!r}")

    # Ending --------------------------------------------------------------------------------

    def wait_ended(self, timeout=DEADLINE):
        wait_for(lambda: not self.running(), "the application to end", timeout)
        return self.process.wait() if self.process is not None else None

    def signal(self, number):
        if self.process is not None:
            self.process.send_signal(number)
        elif self._pidfd is not None:
            signal.pidfd_send_signal(self._pidfd, number)

    def kill(self):
        if self.running():
            self.signal(signal.SIGKILL)
            wait_for(lambda: not self.running(), "the killed application to end")
        if self.process is not None:
            self.process.wait()
        if self._pidfd is not None:
            os.close(self._pidfd)
            self._pidfd = None


# Where a journey keeps its files. Not in /tmp: Qt's file dialogs read again a folder they have
# listed each time something is added to it or taken from it, and the suite's other tests do so in
# /tmp many times a second, so a file dialog the journey typed a path into would never be quiet.
# Nor a path with a space: the PAM service names its script by path.
QUIET_FOLDER = "/var/tmp" if os.access("/var/tmp", os.W_OK) else None


class Session:
    """One journey's surroundings: the built executables, a folder for its files, the private PAM
    service, and every application it started (ended on the way out)."""

    def __init__(self, build_dir=None):
        self.build_dir = os.path.abspath(
            build_dir or os.environ.get("ORRINDEL_BUILD_DIR") or sys.argv[1]
        )
        self.orrindel = os.path.join(self.build_dir, "orrindel")
        self.kelto_path = os.path.join(self.build_dir, "kelto")
        for path in (self.orrindel, self.kelto_path):
            if not os.access(path, os.X_OK):
                raise JourneyFailure(f"{path} is not built")
        if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            raise JourneyFailure("no private session: run through tests/journeys/run-journey.sh")
        self.folder = tempfile.mkdtemp(prefix="orrindel-journey.", dir=QUIET_FOLDER)
        self.apps = []
        # Files beside the applications' own that tell what happened when a journey fails.
        self.failure_evidence = []
        # A journey that starts a screen reader of its own at a step of its choosing says no.
        self.screen_reader_beside = os.environ.get("ORRINDEL_JOURNEY_SCREEN_READER") == "1"
        self.pam_dir = self._write_pam_service()
        self.env = dict(os.environ)
        self.env.update(
            {
                "ORRINDEL_NAMESPACE": "test",
                "ORRINDEL_TEST_PAM_DIR": self.pam_dir,
                "QT_QPA_PLATFORM": "xcb",
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            }
        )
        # No agent markers: the journeys read values as a person does.
        for name in ("CLAUDECODE", "CODEX_CI", "CODEX_THREAD_ID", "ORRINDEL_MASK"):
            self.env.pop(name, None)

    def _write_pam_service(self):
        """A PAM service "orrindel" that grants PASSWORD alone: pam_exec hands the typed password
        to a script that compares it; anything else ends at pam_deny as a wrong password."""
        folder = os.path.join(self.folder, "pam")
        os.mkdir(folder)
        check = os.path.join(folder, "check-password")
        with open(check, "w") as f:
            f.write(
                "#!/bin/sh\n"
                "IFS= read -r typed || true\n"
                f'typed=$(printf "%s" "$typed" | tr -d "\\000")\n'
                f'[ "$typed" = "{PASSWORD}" ]\n'
            )
        os.chmod(check, 0o700)
        with open(os.path.join(folder, "orrindel"), "w") as f:
            f.write(
                f"auth [success=1 default=ignore] pam_exec.so quiet expose_authtok {check}\n"
                "auth requisite pam_deny.so\n"
                "auth required pam_permit.so\n"
            )
        return folder

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def write(self, name, data, mode=0o600):
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb" if isinstance(data, bytes) else "w") as f:
            f.write(data)
        os.chmod(path, mode)
        return path

    # The application and the tool ----------------------------------------------------------

    def start_app(self, *args, attach=True, env=None):
        """Starts the application; `env` adds to or replaces its environment (its own settings
        folder, say)."""
        folder = self.path(f"orrindel-{len(self.apps)}")
        os.mkdir(folder)
        log_path = os.path.join(folder, "output.log")
        log = open(log_path, "w")
        process = subprocess.Popen(
            [self.orrindel, *args],
            env={**self.env, **(env or {})},
            cwd=folder,
            stdout=log,
            stderr=subprocess.STDOUT,
            preexec_fn=_allow_core_dump,
        )
        log.close()
        app = App(self, process, log_path, folder=folder)
        self.apps.append(app)
        if attach:
            app.attach()
        return app

    def adopt_app(self, timeout=DEADLINE):
        """The application another program (kelto) started: waits for a window of an orrindel
        process this session does not know yet."""
        known = {app.pid for app in self.apps}

        def found():
            for node in children(Atspi.get_desktop(0)):
                try:
                    pid = node.get_process_id()
                except gi.repository.GLib.Error:
                    continue
                if pid in known:
                    continue
                try:
                    executable = os.path.realpath(f"/proc/{pid}/exe")
                except OSError:
                    continue
                if executable == os.path.realpath(self.orrindel):
                    return pid
            return None

        pid = wait_for(found, "an application started by kelto", timeout)
        app = App(self, pid=pid)
        self.apps.append(app)
        return app.attach(timeout)

    def kelto(self, *args, timeout=DEADLINE, check=False):
        done = subprocess.run(
            [self.kelto_path, *args],
            env=self.env,
            capture_output=True,
            text=True,
            timeout=timeout,
        )
        if check and done.returncode != 0:
            raise JourneyFailure(
                f"kelto {' '.join(args)} ended with {done.returncode}:\n{done.stdout}{done.stderr}"
            )
        return done

    def kelto_start(self, *args):
        """Starts kelto without waiting for it (it may hand over to the application)."""
        return subprocess.Popen(
            [self.kelto_path, *args],
            env=self.env,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            text=True,
        )

    def value(self, project, name):
        """The secret's value as a command run through kelto sees it."""
        done = self.kelto(project, "printenv", name)
        if done.returncode != 0:
            raise JourneyFailure(
                f"kelto {project} printenv {name} ended with {done.returncode}: {done.stderr}"
            )
        return done.stdout[:-1] if done.stdout.endswith("\n") else done.stdout

    def names(self, project):
        """The names of the project's own secrets (not those it sees from shared) as kelto
        lists them, sorted; None when kelto can't list the project."""
        done = self.kelto("list", project, "--json")
        if done.returncode != 0:
            return None
        listed = json.loads(done.stdout)["variables"]
        own = [v["name"] for v in listed if v.get("source") != "shared" or project == "shared"]
        return sorted(own)

    def failures_folder(self):
        return os.path.join(self.build_dir, "journey-failures")

    def forget_failures(self, title):
        """Removes what earlier runs of this journey kept: a core dump is large, and only the
        last run's is of use. Other journeys' folders stay."""
        folder = self.failures_folder()
        try:
            names = os.listdir(folder)
        except FileNotFoundError:
            return
        earlier = re.compile(rf"{re.escape(title)}-\d{{8}}-\d{{6}}")
        for name in names:
            if earlier.fullmatch(name):
                shutil.rmtree(os.path.join(folder, name), ignore_errors=True)

    def keep_for_failure(self, title, backtraces=None):
        """Copies each application's output and core dump and each file in `failure_evidence`, and
        writes the backtrace read from that core (`backtraces`, by the application's index), to a
        folder beside the build, which stays until this journey runs again; returns that folder,
        or None when there was nothing to keep."""
        kept = os.path.join(self.failures_folder(), f"{title}-{time.strftime('%Y%m%d-%H%M%S')}")
        for number, app in enumerate(self.apps):
            for path, name in ((app.log_path, "output.log"), (app.core(), "core")):
                if path is not None and os.path.isfile(path):
                    os.makedirs(kept, exist_ok=True)
                    shutil.copy(path, os.path.join(kept, f"orrindel-{number}-{name}"))
            trace = (backtraces or {}).get(number)
            if trace is not None:
                os.makedirs(kept, exist_ok=True)
                with open(os.path.join(kept, f"orrindel-{number}-backtrace.txt"), "w") as f:
                    f.write(trace)
        for path in self.failure_evidence:
            if os.path.isfile(path):
                os.makedirs(kept, exist_ok=True)
                shutil.copy(path, os.path.join(kept, os.path.basename(path)))
        return kept if os.path.isdir(kept) else None

    def close(self):
        for app in self.apps:
            app.kill()
        shutil.rmtree(self.folder, ignore_errors=True)


def _allow_core_dump():
    """In the application's process before it starts: a crash leaves a core dump, as far as the
    system's limits let it."""
    _, hard = resource.getrlimit(resource.RLIMIT_CORE)
    resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))


def _core_handler_note():
    """Where the system sends core dumps when it is not to a file beside the process."""
    try:
        with open("/proc/sys/kernel/core_pattern") as f:
            pattern = f.read().strip()
    except OSError:
        return None
    if pattern.startswith("|"):
        return f"core dumps go to {pattern[1:].split()[0]}, not to the application's folder"
    return None


def file_mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


def expect(condition, message):
    if not condition:
        raise JourneyFailure(message)


def expect_equal(actual, expected, what):
    if actual != expected:
        raise JourneyFailure(f"{what}: expected {expected!r}, got {actual!r}")


def run_steps(title, steps, session_factory=Session):
    """Runs a journey: `steps` is a list of (what the step does, function of the session and a
    dict the steps share). Prints each step as it passes; on a failure prints what the
    application's windows showed and exits non-zero."""
    session = session_factory()
    journey_name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    session.forget_failures(journey_name)
    shared = {}
    started = time.monotonic()
    step_name = None
    try:
        for step_name, step in steps:
            step_started = time.monotonic()
            step(session, shared)
            print(f"ok   {step_name} ({time.monotonic() - step_started:.1f} s)", flush=True)
    except Exception as error:  # noqa: BLE001  a journey reports every failure the same way
        print(f"FAIL {step_name}: {error}", flush=True)
        if not isinstance(error, JourneyFailure):
            traceback.print_exc()
        backtraces = {}
        for number, app in enumerate(session.apps):
            print(f"---- the application (process {app.pid}) {app.ending()} ----")
            if app.running() and app.root is not None:
                print("---- what the application showed ----")
                for window in app.windows():
                    print(dump(window))
            print("---- the application's output ----")
            print(app.log())
            trace = app.backtrace()
            if trace is not None:
                backtraces[number] = trace
                print("---- its threads as the core dump has them ----")
                print(trace)
        note = _core_handler_note()
        if note is not None:
            print(f"---- {note} ----")
        kept = session.keep_for_failure(journey_name, backtraces)
        if kept is not None:
            print(f"---- what this failure left (outputs, core dumps, logs) is kept in {kept} ----")
        session.close()
        sys.exit(1)
    session.close()
    print(f"{title}: every step passed in {time.monotonic() - started:.1f} s")
