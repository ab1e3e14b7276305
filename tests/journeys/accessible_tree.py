"""The whole accessible tree of each main state, as a screen reader meets it: the Welcome page,
the empty main window, a project with a secret, the secret's pane while viewing, editing and
replacing its value, New Secret in both kinds, search, Recently Deleted with an item chosen,
and the settings window's tabs. Every state must offer a name for each control the keyboard
reaches, a label's own text as its name, a name for each image, and nothing hidden as showing;
text set and buttons pressed through AT-SPI must count as typing and clicking."""

import journey as j
import steps

PROJECT = "webshop"
NAME = "API_KEY"
VALUE = "sk-live-4f9a"

# Twelve bullets stand for a hidden value; their name says so instead.
MASK = "\u2022" * 12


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
    steps.select(app, steps.row(app, NAME))
    app.find("label", "Hidden value")
    expect_no_gaps(app, "a secret shown")
    app.press("Edit")
    name = app.find("text", "Name")
    expect_no_gaps(app, "editing a secret")
    # A name set through AT-SPI is the one saved.
    app.set_text(name, "BILLING_KEY")
    app.press("Replace")
    app.wait_focused(name="New value")
    app.find("label", contains="Done keeps the current value")
    expect_no_gaps(app, "replacing a value")
    app.press("Done")
    j.wait_for(lambda: s.names(PROJECT) == ["BILLING_KEY"], "kelto to list the renamed secret")
    j.expect_equal(s.value(PROJECT, "BILLING_KEY"), VALUE, "the value kept by an empty Replace")


def new_secret_in_both_kinds(s, shared):
    app = shared["app"]
    sheet = steps.open_new_secret(app)
    expect_no_gaps(app, "New Secret, text", sheet)
    # The kind follows its toggle action as it follows a click.
    app.act(app.find(name="File", within=sheet))
    app.find("push button", "Choose File", within=sheet)
    expect_no_gaps(app, "New Secret, file", sheet)
    app.press("Cancel", within=sheet)
    app.gone("dialog", "New Secret")


def search_set_and_cleared(s, shared):
    app = shared["app"]
    field = app.fill("Search All Projects", "BILLING")
    app.find("list item", "BILLING_KEY")
    expect_no_gaps(app, "searching")
    app.focus(field)
    j.keys("Escape")
    j.wait_for(lambda: j.text_of(field) == "", "Escape to clear the search")


def recently_deleted_with_an_item(s, shared):
    app = shared["app"]
    steps.select(app, steps.row(app, "BILLING_KEY"))
    app.press("Edit")
    app.press("Delete")
    confirm = j.wait_for(
        lambda: next(
            (d for d in j.find_all(app.root, "dialog") if j.find_all(d, "push button", "Delete")),
            None,
        ),
        "the delete confirmation",
    )
    expect_no_gaps(app, "the delete confirmation", confirm)
    app.press("Delete", within=confirm)
    j.wait_for(lambda: s.names(PROJECT) == [], "the secret to leave the project")
    steps.select(app, app.find(name="Recently Deleted", within=app.find(name="Sidebar")))
    app.find("label", "1 item")
    expect_no_gaps(app, "Recently Deleted")
    item = app.find("list item", "BILLING_KEY")
    j.expect(
        PROJECT in (item.get_description() or ""),
        f"the row says what it shows: {item.get_description()!r}",
    )
    steps.select(app, item)
    # The detail column names the chosen item beside its kept value.
    app.find("label", "BILLING_KEY")
    app.find("label", "Hidden value")
    expect_no_gaps(app, "Recently Deleted with an item chosen")


def settings_tabs(s, shared):
    app = shared["app"]
    j.keys("ctrl+comma")
    window = app.find("frame", "General")
    for tab in ("General", "File Changes", "Backups"):
        button = app.find(name=tab, within=window)
        app.act(button)
        app.find("frame", tab)
        expect_no_gaps(app, f"Settings, {tab}", app.find("frame", tab))


j.run_steps(
    "Every main state offers a full accessible tree",
    [
        ("Welcome names its controls and hides its step", welcome),
        ("the empty main window", empty_main_window),
        ("a project with a secret", a_project_with_a_secret),
        ("the secret viewed, edited and replaced", the_secret_viewed_edited_and_replaced),
        ("New Secret in both kinds", new_secret_in_both_kinds),
        ("search set through AT-SPI and cleared with Escape", search_set_and_cleared),
        ("Recently Deleted with an item chosen", recently_deleted_with_an_item),
        ("the settings window's tabs", settings_tabs),
    ],
)
