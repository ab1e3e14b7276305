"""Any program on the accessibility bus may call any method with any argument, and the
application answers each at once (a value or an error) and goes on. The walk calls every method
of every interface on every node of the running application (a list's rows by their first and
last), with arguments at and past each end, and Get, GetAll and Set of every property: the main
window with a secret open, the editor, a revealed value and its editing, New Secret, Import,
Export (also over a file git tracks, with the command that stops tracking it), each Settings tab,
Recently Deleted and an open menu. A node is walked in each state it shows in (a field hidden,
then shown). The application must never end, and every call must be answered within a few
seconds. A text or value the user couldn't change at that moment (read-only, hidden, turned off)
is asked to change with arguments in range too: it refuses and holds what it held. So is a node
the user couldn't reach (hidden, turned off, or in the main window behind a sheet) asked to be
pressed, to change its selection and to take the focus: each is refused at once and the node
looks as it did. A screen
reader's own questions are checked for their answers too: the word at the end of the search
field, where the caret stands after typing, is the last word; and the registry's Set of the
application's Id is answered and kept."""

import os
import subprocess
import time

import accessibility as a11y
import bus_calls as bus
import journey as j
import steps

PROJECT = "webshop"
# Names have no length limit: one long enough to be cut in the row.
NAME = "BILLING_API_KEY_FOR_THE_PRODUCTION_PAYMENTS_GATEWAY_OF_THE_WEBSHOP"
OTHER = "QUEUE_URL"
VALUE = "sk-live-4f9a"
SEARCHED = "abc def"
# A generous deadline for one answer on a loaded machine: a healthy application answers in
# milliseconds, a frozen one never.
ANSWER_WITHIN = 10


def bus_of(app):
    """The calls to the application's objects, over a bus connection of the journey's own."""
    name = app.root.app.bus_name if app.root.app is not None else None
    j.expect(name, "the application's name on the accessibility bus is unknown")
    return bus.Bus(name, ANSWER_WITHIN)


def walk_of(s, shared):
    if "walk" not in shared:
        app = shared["app"]

        def still_running():
            if not app.running():
                raise j.ApplicationEnded(f"the application {app.ending()}")

        shared["walk"] = bus.Walk(bus_of(app), still_running)
    return shared["walk"]


def walk_window(s, shared, window, state, scratch=(), focus=True):
    """Calls everything on every node of `window` not walked before in the state it shows in;
    `scratch` names the paths that may take changing calls with arguments in range. Every text
    that shows is walked showing."""
    walk = walk_of(s, shared)
    started = time.monotonic()
    calls = walk.bus.calls
    nodes = walk.nodes
    paths = walk.nodes_under(window.path)
    # The scratch nodes last: what they are set to changes what the window shows.
    for path in [p for p in paths if p not in scratch] + [p for p in paths if p in scratch]:
        walk.everything(path, scratch=path in scratch, focus=focus)
    j.expect(shared["app"].running(), f"{state}: the application ended ({shared['app'].ending()})")
    for text in j.find_all(window, "text"):
        j.expect(walk.walked_showing(text.path), f"{state}: {j.name_of(text)!r} wasn't walked")
    print(
        f"     {state}: {walk.nodes - nodes} nodes, {walk.bus.calls - calls} calls, "
        f"{time.monotonic() - started:.1f} s",
        flush=True,
    )


def the_application_root(s, shared):
    app = s.start_app()
    shared["app"] = app
    app.press("Skip Setup")
    steps.main_window(app)
    walk = walk_of(s, shared)
    walk.everything(app.root.path)


def the_application_id(s, shared):
    """The accessibility registry gives the application its Id as it registers it, and waits for
    the answer: the Set is answered, and the Id read back is the one set."""
    app = shared["app"]
    walk = walk_of(s, shared)
    root = app.root.path
    outcome, given = walk.call(root, bus.PROPERTIES, "Get", "ss", (bus.APPLICATION, "Id"))
    j.expect_equal(outcome, "ok", "the application's Id read")
    for number in (4242, given[0]):
        j.expect_equal(
            walk.set_property(root, bus.APPLICATION, "Id", "i", number),
            ("ok", ()),
            f"the answer to setting the application's Id to {number}",
        )
        j.expect_equal(
            walk.call(root, bus.PROPERTIES, "Get", "ss", (bus.APPLICATION, "Id")),
            ("ok", (number,)),
            "the application's Id read back",
        )


def the_main_window_with_a_secret_open(s, shared):
    app = shared["app"]
    steps.create_project(app, PROJECT)
    steps.add_text_secret(app, PROJECT, OTHER, "amqp://queue")
    steps.add_text_secret(app, PROJECT, NAME, VALUE)
    steps.select(app, steps.row(app, NAME))
    app.find("label", "Hidden value")
    window = steps.main_window_of(app)
    search = app.find("text", "Search All Projects", within=window)
    walk_window(s, shared, window, "the main window", scratch={search.path})
    # The search was the scratch field: empty again, every row shows and the secret is open.
    app.set_text(search, "")
    steps.select(app, steps.row(app, NAME))
    app.find("label", "Hidden value")


def the_word_at_the_caret(s, shared):
    """What a screen reader asks as the caret moves by words in the search field: the word at
    the end of the text, where the caret stands after typing, is the last word."""
    app = shared["app"]
    search = app.find("text", "Search All Projects")
    app.set_text(search, SEARCHED)
    calls = walk_of(s, shared)
    asked = {
        (7, 1): ("def", 4, 7),
        (-1, 1): ("def", 4, 7),
        (7, 2): (" def", 3, 7),
        (4, 1): ("def", 4, 7),
        (3, 2): ("abc", 0, 3),
        (7, 0): ("", 7, 7),
        (7, 3): (SEARCHED, 0, 7),
    }
    for (offset, boundary), expected in asked.items():
        outcome, values = calls.call(
            search.path, bus.TEXT, "GetTextAtOffset", "iu", (offset, boundary)
        )
        j.expect_equal(
            (outcome, tuple(values)),
            ("ok", expected),
            f"the text at {offset} by boundary {boundary} in {SEARCHED!r}",
        )
    outcome, values = calls.call(
        search.path, bus.TEXT, "GetTextBeforeOffset", "iu", (7, 1)
    )
    j.expect_equal((outcome, tuple(values)), ("ok", ("abc ", 0, 4)), "the word before the end")
    app.set_text(search, "")
    steps.row(app, NAME)


def the_editor(s, shared):
    app = shared["app"]
    app.press("Edit")
    app.find("text", "Name")
    walk_window(s, shared, steps.main_window_of(app), "the editor")
    app.press("Cancel")
    app.find("push button", "Edit")


def value_fields(app):
    """The secret's "Value" texts, hidden ones too: the revealed value's view and the editor's
    field for it."""
    return j.find_all(steps.main_window_of(app), "text", "Value", showing=False)


def a_revealed_value(s, shared):
    """The value revealed: its view reads only, the editor's field for it waits hidden with the
    value in it, and neither takes a change from the bus. Edit shows that field; Done after it
    saves the value as the keyring held it, and hides it again."""
    app = shared["app"]
    walk = walk_of(s, shared)
    window = steps.main_window_of(app)
    steps.select(app, steps.row(app, NAME))
    app.press("Reveal")
    steps.authenticate(app, j.PASSWORD, confirm="Return")
    app.find("push button", "Hide Value")
    view = j.wait_for(
        lambda: next((v for v in value_fields(app) if j.is_showing(v)), None),
        "the revealed value's view",
    )
    j.expect_equal(j.text_of(view), VALUE, "the revealed value")
    walk_window(s, shared, window, "a revealed value")
    hidden = [v for v in value_fields(app) if not j.is_showing(v)]
    j.expect(hidden, "the editor's hidden field for the revealed value is not on the bus")
    for field in hidden:
        walk.changes_kept(field.path, {bus.TEXT, bus.EDITABLE_TEXT}, "hidden value field")
    j.expect_equal(j.text_of(view), VALUE, "the revealed value after the walk")

    app.press("Edit")
    app.find("push button", "Done")
    walk_window(s, shared, window, "a revealed value in the editor")
    app.press("Done")
    app.gone("push button", "Done")
    j.expect_equal(s.value(PROJECT, NAME), VALUE, "the value saved after the walk")
    # Done hides the value again.
    app.find("label", "Hidden value")


def walk_sheet(s, shared, sheet, title, state):
    """Walks `sheet`, titled `title`, then cancels it. The main window behind it takes no press,
    selection or focus meanwhile: once Cancel has acted, a press taken before it would have too,
    and the same windows show as before the sheet."""
    app = shared["app"]
    walk = walk_of(s, shared)
    shown = walk.windows()
    behind = walk.uses_refused_under(
        steps.main_window_of(app).path, f"behind the {title} sheet"
    )
    print(f"     behind {state}: {behind} nodes refused every use", flush=True)
    walk_window(s, shared, a11y.window_of(app, sheet), state)
    app.press("Cancel", within=sheet)
    app.gone("dialog", title)
    j.expect_equal(
        walk.windows(),
        [window for window in shown if window != ("dialog", title)],
        f"the windows once {title} closed",
    )


def new_secret(s, shared):
    app = shared["app"]
    walk_sheet(s, shared, steps.open_new_secret(app), "New Secret", "New Secret")


def import_sheet(s, shared):
    app = shared["app"]
    source = s.write("import/.env", "DB_URL=postgres://db/shop\nQUEUE_URL=amqp://other\n")
    sheet = steps.sheet_from_kelto(s, app, "Import .env", "import", PROJECT, source)
    walk_sheet(s, shared, sheet, "Import .env", "Import")


def export_sheet(s, shared):
    app = shared["app"]
    target = s.path("export", ".env")
    j.os.makedirs(j.os.path.dirname(target), exist_ok=True)
    sheet = steps.sheet_from_kelto(s, app, "Export project to .env", "export", PROJECT, target)
    walk_sheet(s, shared, sheet, "Export project to .env", "Export")


def export_over_a_tracked_file(s, shared):
    """Export into a .env that git already tracks: the sheet shows the command that stops git
    tracking it, which the user copies and runs; no client changes it."""
    app = shared["app"]
    folder = s.path("repository")
    os.makedirs(folder, exist_ok=True)
    s.write("repository/.env", "OLD=1\n")
    for command in (["init", "-q"], ["add", ".env"]):
        done = subprocess.run(["git", "-C", folder, *command], capture_output=True, text=True)
        j.expect(done.returncode == 0, f"git {' '.join(command)}: {done.stderr}")
    target = os.path.join(folder, ".env")
    sheet = steps.sheet_from_kelto(s, app, "Export project to .env", "export", PROJECT, target)
    command = app.find("text", "Command that stops git tracking the file", within=sheet)
    before = j.text_of(command)
    j.expect(".env" in before, f"the untrack command reads {before!r}")
    walk_window(s, shared, a11y.window_of(app, sheet), "Export over a file git tracks")
    j.expect_equal(j.text_of(command), before, "the untrack command after the walk")
    app.press("Cancel", within=sheet)
    app.gone("dialog", "Export project to .env")


def settings_tabs(s, shared):
    app = shared["app"]
    window = steps.open_settings(app)
    for tab in steps.SETTINGS_TABS:
        steps.show_settings_tab(app, window, tab)
        walk_window(s, shared, window, f"Settings, {tab}")
    steps.close_settings(window)


def recently_deleted(s, shared):
    app = shared["app"]
    window = steps.main_window_of(app)
    steps.delete_from_editor(app, OTHER)
    j.wait_for(lambda: OTHER not in (s.names(PROJECT) or []), f"{OTHER} to go")
    sidebar = app.find("list", "Sidebar", within=window)
    steps.select(app, app.find("list item", "Recently Deleted", within=sidebar))
    app.find("list", "Recently Deleted", within=window)
    walk_window(s, shared, window, "Recently Deleted")


def an_open_menu(s, shared):
    """A row's menu while it is open: nothing may take the focus from it."""
    app = shared["app"]
    window = steps.main_window_of(app)
    sidebar = app.find("list", "Sidebar", within=window)
    steps.select(app, app.find("list item", PROJECT, within=sidebar))
    secrets = app.find("list", "Secrets", within=window)
    steps.select(app, steps.row(app, NAME, within=secrets))
    j.keys("Menu")
    menu = app.find("popup menu", within=secrets)
    app.find("menu item", "Copy Name", within=menu)
    walk_window(s, shared, menu, "an open row menu", focus=False)
    j.keys("Escape")
    j.wait_for(lambda: app.find_now("popup menu", within=secrets) is None, "the menu to close")


def still_answering(s, shared):
    app = shared["app"]
    walk = walk_of(s, shared)
    j.expect_equal(
        walk.call(app.root.path, bus.ACCESSIBLE, "GetRoleName"),
        ("ok", ("application",)),
        "the application's answer after the walk",
    )
    print(
        f"     {walk.nodes} nodes, {walk.bus.calls} calls in all; {len(walk.kept)} nodes the "
        f"user couldn't change kept what they held: {', '.join(sorted(set(walk.kept)))}; "
        f"{len(walk.untouched)} nodes the user couldn't reach (hidden, turned off, behind a "
        f"sheet) were neither pressed, selected nor focused",
        flush=True,
    )
    steps.quit_with_keys(app)


j.run_steps(
    "Every request on the accessibility bus is answered, and the application goes on",
    [
        ("the application's own node", the_application_root),
        ("the application's Id, set as the registry sets it", the_application_id),
        ("the main window with a secret open", the_main_window_with_a_secret_open),
        ("the word at the caret in the search field", the_word_at_the_caret),
        ("the editor", the_editor),
        ("a revealed value, and its editing", a_revealed_value),
        ("New Secret", new_secret),
        ("the Import sheet", import_sheet),
        ("the Export sheet", export_sheet),
        ("the Export sheet over a file git tracks", export_over_a_tracked_file),
        ("every Settings tab", settings_tabs),
        ("Recently Deleted", recently_deleted),
        ("an open row menu", an_open_menu),
        ("the application still answers and quits", still_answering),
    ],
)
