"""Any program on the accessibility bus may call any method with any argument, and the
application answers each at once (a value or an error) and goes on. The walk calls every method
of every interface on every node of the running application (a list's rows by their first and
last), with arguments at and past each end: the main window with a secret open, the editor, New
Secret, Import, Export, each Settings tab, Recently Deleted and an open menu. The application
must never end, and every call must be answered within a few seconds. A screen reader's own
questions are checked for their answers too: the word at the end of the search field, where the
caret stands after typing, is the last word."""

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
    """Calls everything on every node of `window` not walked before; `scratch` names the paths
    that may take changing calls with arguments in range."""
    walk = walk_of(s, shared)
    started = time.monotonic()
    calls = walk.bus.calls
    nodes = walk.nodes
    paths = walk.nodes_under(window.path)
    # The scratch nodes last: what they are set to changes what the window shows.
    for path in [p for p in paths if p not in scratch] + [p for p in paths if p in scratch]:
        walk.everything(path, scratch=path in scratch, focus=focus)
    j.expect(shared["app"].running(), f"{state}: the application ended ({shared['app'].ending()})")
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


def walk_sheet(s, shared, sheet, title, state):
    """Walks `sheet`, titled `title`, then cancels it."""
    app = shared["app"]
    walk_window(s, shared, a11y.window_of(app, sheet), state)
    app.press("Cancel", within=sheet)
    app.gone("dialog", title)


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
    print(f"     {walk.nodes} nodes, {walk.bus.calls} calls in all", flush=True)
    steps.quit_with_keys(app)


j.run_steps(
    "Every request on the accessibility bus is answered, and the application goes on",
    [
        ("the application's own node", the_application_root),
        ("the main window with a secret open", the_main_window_with_a_secret_open),
        ("the word at the caret in the search field", the_word_at_the_caret),
        ("the editor", the_editor),
        ("New Secret", new_secret),
        ("the Import sheet", import_sheet),
        ("the Export sheet", export_sheet),
        ("every Settings tab", settings_tabs),
        ("Recently Deleted", recently_deleted),
        ("an open row menu", an_open_menu),
        ("the application still answers and quits", still_answering),
    ],
)
