"""Typing as a user types, and what must hold after the last key: the application goes quiet
within a couple of seconds (its processor time, read from /proc, stops growing), it answers on
the accessibility bus, and the field holds exactly what was typed."""

import os
import re
import subprocess
import time

import bus_calls as bus
import journey as j

# A key every 25 ms, as a quick typist types.
KEY_DELAY_MS = 25

# Quiet: less than this share of one core over QUIET_SECONDS. A busy machine may put the quiet
# off; an application that never stops working (an endless layout loop) never reaches it.
QUIET_SECONDS = 1.0
QUIET_SHARE = 0.05
QUIET_WITHIN = 45
# What a screen reader waits for an answer: D-Bus's own deadline for a call.
ANSWER_WITHIN = 25


def type_text(text, line_break="Return"):
    """Types `text` with real keys into the focused control, a key every KEY_DELAY_MS; each line
    break in it with the key `line_break` ("Return", "shift+Return")."""
    for number, line in enumerate(text.split("\n")):
        if number:
            subprocess.run(["xdotool", "key", "--delay", str(KEY_DELAY_MS), line_break], check=True)
        if line:
            subprocess.run(
                ["xdotool", "type", "--delay", str(KEY_DELAY_MS), "--", line], check=True
            )


def cpu_seconds(pid):
    """The processor time the process has used so far, in its own threads and the kernel."""
    with open(f"/proc/{pid}/stat") as f:
        # The command name in parentheses may hold spaces; the fields after it are numbered from
        # the state, the third field: utime is the 14th, stime the 15th.
        after_name = f.read().rsplit(")", 1)[1].split()
    return (int(after_name[11]) + int(after_name[12])) / os.sysconf("SC_CLK_TCK")


def wait_quiet(app, what):
    """Waits until the application has been quiet for QUIET_SECONDS; returns how long that took.
    Fails when no quiet came within QUIET_WITHIN, saying how busy it was."""
    started = time.monotonic()
    samples = []
    while True:
        if not app.running():
            raise j.ApplicationEnded(f"{what}: the application {app.ending()}")
        now = time.monotonic()
        samples.append((now, cpu_seconds(app.pid)))
        # From the last sample at least QUIET_SECONDS old.
        while len(samples) > 1 and samples[1][0] <= now - QUIET_SECONDS:
            samples.pop(0)
        span = now - samples[0][0]
        share = (samples[-1][1] - samples[0][1]) / span if span > 0 else 1.0
        if span >= QUIET_SECONDS and share < QUIET_SHARE:
            return now - started
        if now - started > QUIET_WITHIN:
            raise j.JourneyFailure(
                f"{what}: the application never went quiet: {now - started:.0f} s after the last "
                f"key it still used {share:.0%} of a core over {span:.1f} s"
            )
        time.sleep(0.1)


def expect_answers(app, node, what):
    """A request to the field over the accessibility bus is answered within D-Bus's own
    deadline."""
    calls = bus.Bus(app.root.app.bus_name, ANSWER_WITHIN)
    try:
        outcome, _ = calls.call(node.path, bus.ACCESSIBLE, "GetState")
    except bus.NoAnswer as error:
        raise j.JourneyFailure(f"{what}: the accessibility bus got no answer: {error}") from None
    j.expect(outcome == "ok", f"{what}: asked for the field's state, the application said no")


def shown_text(field):
    """The field's text as the bus reads it, a line break however the editor holds it."""
    return re.sub("[\u2028\u2029]", "\n", j.text_of(field))


def _holds(field, expected):
    """Whether the field holds `expected` (a password field: as many characters, all it tells),
    and what it holds, in words."""
    if j.role_of(field) == "password text":
        count = j.character_count(field)
        return count == len(expected), f"{count} characters, not the {len(expected)} typed"
    shown = shown_text(field)
    return shown == expected, f"{shown!r}, not the typed {expected!r}"


def after_last_key(app, field, expected, what):
    """What must hold once the last key of `expected` is typed into `field`: quiet, answers (a
    main thread that waits on something uses no processor time either), the text."""
    took = wait_quiet(app, what)
    expect_answers(app, field, what)
    if not _holds(field, expected)[0]:
        # Keys a screen reader held back arrive late: the field is quiet once they are in too.
        try:
            j.wait_for(lambda: _holds(field, expected)[0], f"{what}: the typed text")
        except j.JourneyFailure:
            raise j.JourneyFailure(
                f"{what}: the field holds {_holds(field, expected)[1]}"
            ) from None
        wait_quiet(app, what)
        expect_answers(app, field, what)
    print(f"     {what}: quiet {took:.1f} s after the last key", flush=True)


def expect_no_sideways_scrolling(field, what):
    """A field that wraps its lines shows no horizontal scroll bar: however long a word, nothing
    of its text lies beside what shows."""
    for node in j.find_all(field, "scroll bar"):
        box = _extents(node)
        j.expect(
            box is None or box.width <= box.height,
            f"{what}: the field shows a horizontal scroll bar ({box.width}x{box.height} at "
            f"{box.x},{box.y}): its text lies beyond its sides",
        )


# ---------------------------------------------------------------------------------------------
# Reaching a field as a user does


def _extents(node):
    try:
        return node.get_extents(j.Atspi.CoordType.SCREEN)
    except j.gi.repository.GLib.Error:
        return None


def _middle_shows(node):
    """The middle of the node lies inside each of its containers, up to its window: not scrolled
    out of sight."""
    box = _extents(node)
    if box is None or box.width <= 0 or box.height <= 0:
        return None
    x, y = box.x + box.width // 2, box.y + box.height // 2
    scope = node.get_parent()
    while scope is not None and j.role_of(scope) != "application":
        around = _extents(scope)
        if around is None or not (
            around.x <= x < around.x + around.width and around.y <= y < around.y + around.height
        ):
            return None
        scope = scope.get_parent()
    return x, y


def click(node):
    """Clicks the middle of a control with the mouse; it must show there."""
    point = j.wait_for(lambda: _middle_shows(node), f"{j.name_of(node)!r} to show for a click")
    subprocess.run(
        ["xdotool", "mousemove", "--sync", str(point[0]), str(point[1]), "click", "1"], check=True
    )


def _takes_typing(node, role, name):
    return (
        j.role_of(node) == role
        and j.name_of(node) == name
        and j.has_state(node, j.Atspi.StateType.EDITABLE)
    )


def click_into(app, role, name, within=None):
    """Puts the keyboard focus in the field that takes typing with this role and name (a read-only
    view of the same name may show beside it) as a user does: a click where it shows, Tab where
    it is scrolled out of sight (the window doesn't offer it then). Returns the field."""
    shown = [
        node
        for node in j.find_all(within or app.root, role, name)
        if _takes_typing(node, role, name) and _middle_shows(node) is not None
    ]
    if shown:
        field = shown[0]
        click(field)
    else:
        field = app.tab_to(where=lambda node: _takes_typing(node, role, name))
    j.wait_for(lambda: j.is_focused(field), f"{name!r} to have the focus")
    return field
