"""The whole accessible tree of each main state, as a screen reader meets it: the Welcome page,
the empty main window, a project with a secret, and the secret's pane while viewing, editing and
replacing its value. Every state must offer a name for each control the keyboard
reaches, a label's own text as its name, a name for each image, and nothing hidden as showing."""

import journey as j
import steps

PROJECT = "webshop"
NAME = "API_KEY"
VALUE = "sk-live-4f9a"

# Twelve bullets stand for a hidden value; their name says so instead.
MASK = "\u2022" * 12


def choose(app, item):
    """Selects a list row through its own action (a click's selection), waiting for it."""
    if not j.has_state(item, j.Atspi.StateType.SELECTED):
        app.act(item)
    j.wait_for(
        lambda: j.has_state(item, j.Atspi.StateType.SELECTED), f"{j.name_of(item)!r} selected"
    )


def gaps(window):
    """What a screen reader would miss in the window as it shows now."""
    found = []
    for node in j.walk(window):
        if not j.is_showing(node):
            continue
        role = j.role_of(node)
        name = j.name_of(node).strip()
        where = f"[{role}] {name!r}"
        if (
            j.has_state(node, j.Atspi.StateType.FOCUSABLE)
            and j.is_enabled(node)
            and not name
            and role not in ("application", "frame", "window", "dialog")
        ):
            found.append(f"focusable without a name: {where} in {j.name_of(node.get_parent())!r}")
        if role in ("image", "icon") and not name:
            found.append(f"image without a name in {j.name_of(node.get_parent())!r}")
        if role == "label" and node.get_text_iface() is not None:
            shown = j.text_of(node)
            if shown and shown != name and not (shown == MASK and name):
                found.append(f"label named {name!r} shows {shown!r}")
    return found


def expect_no_gaps(app, state, window=None):
    windows = [window] if window is not None else app.windows()
    found = [gap for w in windows for gap in gaps(w)]
    j.expect(not found, f"{state}: " + "; ".join(found))


def welcome(s, shared):
    app = s.start_app()
    shared["app"] = app
    app.find("label", contains="Welcome to Orrindel")
    expect_no_gaps(app, "Welcome")
    j.expect(
        app.find_now(contains="Step 1 of") is None, "the hidden step number is offered as showing"
    )
    # The Tab order from the choices reaches Skip Setup with no unnamed stop between.
    first = app.find("push button", "This Is My First Computer")
    app.focus(first)
    for _ in range(6):
        j.keys("Tab")
        focused = j.wait_for(app.focused, "a focused control")
        j.expect(j.name_of(focused), f"an unnamed Tab stop [{j.role_of(focused)}] on Welcome")
        if j.name_of(focused) == "Skip Setup":
            break


def empty_main_window(s, shared):
    app = shared["app"]
    app.press("Skip Setup")
    steps.main_window(app)
    app.find("label", "No Secret Selected")
    expect_no_gaps(app, "the empty main window")
    edit = app.find("push button", "Edit")
    j.expect(not j.is_enabled(edit), "the placeholder's Edit is enabled")


def a_project_with_a_secret(s, shared):
    app = shared["app"]
    steps.create_project(app, PROJECT)
    steps.add_text_secret(app, PROJECT, NAME, VALUE)
    app.find("label", "1 secret")
    expect_no_gaps(app, "a project with a secret")


def the_secret_viewed_edited_and_replaced(s, shared):
    app = shared["app"]
    choose(app, steps.row(app, NAME))
    app.find("label", "Hidden value")
    expect_no_gaps(app, "a secret shown")
    app.press("Edit")
    app.find("text", "Name")
    expect_no_gaps(app, "editing a secret")
    app.press("Replace")
    field = app.find("text", "New value")
    j.wait_for(lambda: j.is_focused(field), "the focus on the new value")
    app.find("label", contains="Done keeps the current value")
    expect_no_gaps(app, "replacing a value")
    app.press("Cancel")
    app.find("push button", "Edit")


j.run_steps(
    "Every main state offers a full accessible tree",
    [
        ("Welcome names its controls and hides its step", welcome),
        ("the empty main window", empty_main_window),
        ("a project with a secret", a_project_with_a_secret),
        ("the secret viewed, edited and replaced", the_secret_viewed_edited_and_replaced),
    ],
)
