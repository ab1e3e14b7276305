"""Keys reach the window in the order they were typed while a screen reader listens. Qt's bridge
then lets the screen reader take each key before the application acts on it; a menu's Alt and
letter must wait their turn too. So a row chosen with Down or Up and a menu opened with Alt and its
letter right after it, in one go, take effect in that order: the list moves to the row, then the
menu opens and stays open until the user leaves it or picks an item (the Alt held for the letter
never reaches the open menu, which Alt would close), and Edit > Copy copies the chosen row's name.
Beside the application runs a stand-in screen reader that takes every key first and looks at the
application before it lets the key go on. One that keeps a key for itself, as Orca does those of
its own commands, leaves that key undelivered, and the keys typed around it arrive once each, in
order (unless Qt's bridge gave up waiting for the screen reader, as it does on a busy machine, and
delivered the kept key itself: then it arrives once, in its place, and the step tries again).
Before any client listens, shortcuts act at once. Every action is a real key event (XTest); what
has the focus is followed through the bus's focus events.
"""

import journey as j
import steps
from bus_calls import Bus
from screen_reader import ScreenReader

PROJECT = "menus"
SECRETS = [("API_KEY", "ak_live 1"), ("DB_URL", "postgres://db/x"), ("TOKEN", "t0")]
MENU_BAR = ("File", "Edit", "View", "Secrets", "Setup", "Window", "Help")
# Each try opens one of these menus (Alt and its letter), the Edit menu most: Edit > Copy then
# shows that the row chosen just before is the one it acts on.
TRIES = [("alt+e", "Edit"), ("alt+s", "Secrets"), ("alt+e", "Edit"), ("alt+f", "File")] * 8
# The key a screen reader keeps for itself, and text typed in one go around it.
TAKEN = "x"
AROUND = ("ab", "cd")
# Tries until one shows the kept key left out: in a try where the bridge gave up waiting for the
# screen reader, the key may reach the application through no fault of its own.
KEEPING_TRIES = 5
GAVE_UP = "QSpiApplication::keyEventError"


def registered_events():
    """The kinds of event that clients of the accessibility bus listen for, as its registry tells
    the applications (Qt's bridge holds keys for a screen reader while there is any)."""
    registry = Bus("org.a11y.atspi.Registry", j.DEADLINE)
    found = registry.value(
        "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", "GetRegisteredEvents", default=[]
    )
    return [event for _, event in found]


def shortcuts_with_no_client_listening(s, shared):
    s.screen_reader_beside = False
    app = steps.first_start(s)
    shared["app"] = app
    j.expect_equal(registered_events(), [], "the events clients listen for")
    steps.create_project_by_keys(s, app, PROJECT)


def a_screen_reader_listens(s, shared):
    app = shared["app"]
    for name, value in SECRETS:
        steps.add_text_secret(app, PROJECT, name, value)
    steps.select(app, steps.row(app, SECRETS[0][0]))
    shared["watch"] = j.FocusWatch()
    reader = shared["screen reader"] = ScreenReader(app)
    j.expect(registered_events(), "no client listens on the accessibility bus")

    keys_reach(reader)


def keys_reach(reader):
    """Waits until the application offers keys to `reader`, which it does once it has heard that
    it listens: presses Shift, which does nothing here, until one is offered."""

    def offered():
        before = reader.keys_offered()
        j.keys("shift")
        try:
            return j.wait_for(lambda: reader.keys_offered() > before, "a key offered", timeout=5)
        except j.JourneyFailure:
            return False

    j.wait_for(offered, "the application to offer keys to the screen reader")


def popup_item(heard):
    """A focus event of an item inside an open menu (not a title on the menu bar)."""
    return heard[0] == "menu item" and heard[1] not in MENU_BAR


def first_heard(watch, after, accept, what):
    """Where the first focus event after the first `after` ones that `accept` takes stands in what
    was heard, waited for."""

    def found():
        watch.last()
        matching = (at for at in range(after, len(watch.heard)) if accept(watch.heard[at]))
        return next(((at,) for at in matching), None)

    return j.wait_for(found, what)[0]


def menus_stay_open(s, shared):
    app, watch = shared["app"], shared["watch"]
    listed = steps.row(app, SECRETS[0][0]).get_parent()
    for number, (opening, title) in enumerate(TRIES):
        j.wait_for(lambda: steps.list_has_focus(listed), "the focus in the Secrets list")
        # From the first row Down chooses the second, and Up the first again.
        choose, row = ("Down", SECRETS[1][0]) if number % 2 == 0 else ("Up", SECRETS[0][0])
        what = f"try {number + 1}: {choose} then {opening.title()} at once"
        watch.last()
        count = len(watch.heard)
        j.keys(choose, opening)
        first = first_heard(
            watch, count, popup_item, f"the {title} menu's first item to take the focus ({what})"
        )
        j.expect_equal(
            watch.heard[count:first],
            [("list item", row), ("menu item", title)],
            f"{what}: what took the focus before the menu's first item",
        )
        j.keys("Down")
        second = watch.next_after(first + 1)
        j.expect(
            popup_item(second) and second != watch.heard[first],
            f"{what}: the {title} menu closed by itself or Down left it; heard "
            f"{watch.heard[count:]}",
        )
        if title != "Edit":
            steps.leave_menus(watch)
            continue
        watch.last()
        count = len(watch.heard)
        j.keys("Up")
        j.expect_equal(watch.next_after(count), watch.heard[first], f"{what}: Up in the menu")
        j.keys("Return")
        j.wait_for(lambda: j.clipboard_text() == row, f"{what}: Edit > Copy to copy {row}")


def bridge_gave_up(app):
    """How many times Qt's bridge has given up waiting for the screen reader's answer to a key, as
    the application's output tells. It waits only a short while; on a busy machine the answer often
    comes too late, and the bridge then delivers the key itself, kept by the screen reader or not.
    """
    try:
        with open(app.log_path, encoding="utf-8", errors="replace") as f:
            return f.read().count(GAVE_UP)
    except OSError:
        return 0


def a_key_the_screen_reader_keeps(s, shared):
    app = shared["app"]
    shared["screen reader"].close()
    # It answers at once, so that the bridge has its answers in time wherever the machine allows.
    reader = shared["screen reader"] = ScreenReader(app, takes=(TAKEN,), looks=False)
    keys_reach(reader)
    j.keys("ctrl+f")
    field = app.wait_focused("text", "Search All Projects")
    before, after = AROUND
    kept_in = None
    for attempt in range(1, KEEPING_TRIES + 1):
        gave_up = bridge_gave_up(app)
        j.type_text(before + TAKEN + after)
        j.wait_for(
            lambda: reader.keys_taken() == 2 * attempt,
            f"the screen reader to keep {TAKEN}'s press and release (try {attempt})",
        )
        # A key typed after all of them: once it is in, every key before it has arrived.
        j.type_text("e")
        j.wait_for(lambda: j.text_of(field).endswith("e"), "the key typed last to arrive")
        text = j.text_of(field)
        if text == before + after + "e":
            kept_in = attempt
        else:
            # Only the bridge, having given up on the screen reader, may deliver the kept key; and
            # then once, in its place.
            j.expect_equal(
                text, before + TAKEN + after + "e", f"the search field's text (try {attempt})"
            )
            j.expect(
                bridge_gave_up(app) > gave_up,
                f"try {attempt}: {TAKEN}, kept by the screen reader, reached the search field "
                "while Qt's bridge had its answer for every key",
            )
        j.keys("ctrl+a", "BackSpace")
        j.wait_for(lambda: j.text_of(field) == "", "the search field to be emptied")
        if kept_in is not None:
            break
    j.expect_equal(reader.keys_taken(), 2 * attempt, "the key events the screen reader kept")
    if kept_in is not None:
        print(f"     {TAKEN} kept from the application in try {kept_in}", flush=True)
    else:
        print(f"     each of {KEEPING_TRIES} tries: the bridge gave up and delivered {TAKEN}",
              flush=True)


def stop_listening(s, shared):
    shared["watch"].close()
    shared["screen reader"].close()


STEPS = [
    ("with no client listening, Ctrl+Shift+N, a name and Return create a project",
     shortcuts_with_no_client_listening),
    ("three secrets, the first row chosen; a screen reader listens", a_screen_reader_listens),
    (f"{len(TRIES)} times a row chosen and a menu opened with Alt and its letter at once: the "
     "menu stays open, Down moves in it, Edit > Copy copies the row's name", menus_stay_open),
    (f"a screen reader that keeps {TAKEN} for itself: {''.join(AROUND)} typed around it arrive "
     "once each, in order, and it never does", a_key_the_screen_reader_keeps),
    ("the screen reader stops", stop_listening),
]

if __name__ == "__main__":
    j.run_steps("menus stay open", STEPS)
