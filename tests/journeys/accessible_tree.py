"""The whole accessible tree of each main state, as a screen reader meets it: setting up another
computer up to the restore window, the Welcome page, the empty main window, a project with a
secret, the secret's pane while viewing, editing and replacing its value, New Secret as text and
as a file, search with results and with none, the import preview, the export and its password
prompt, Recently Deleted with a deleted and a replaced entry, and every Settings tab. Every state
must offer a name for each control the keyboard reaches and each row, a label's own text as its
name, a name for each image, and nothing hidden as showing. Text set and rows selected through
the accessibility interface count as typing and clicking: kelto and the window show them."""

import journey as j
import steps

PROJECT = "webshop"
NAME = "API_KEY"
VALUE = "sk-live-4f9a"
# The name the secret gets through the accessibility interface.
RENAMED = "BILLING_KEY"
IMPORTED = "DB_URL=postgres://db/shop\nQUEUE_URL=amqp://queue\n"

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
        if (name or j.has_state(node, j.Atspi.StateType.FOCUSABLE)) and role not in (
            "application",
            "menu item",
            "menu bar",
        ):
            try:
                size = node.get_size()
            except j.gi.repository.GLib.Error:
                size = None
            if size is not None and (size.x <= 0 or size.y <= 0):
                found.append(f"offered as showing with no room on screen: {where}")
        if role in ("list item", "table cell", "tree item") and not name:
            found.append(f"a row without its text in {j.name_of(node.get_parent())!r}")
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


def window_of(app, node):
    """The top-level window that holds `node`."""
    while node is not None:
        parent = node.get_parent()
        if parent is not None and j.role_of(parent) == "application":
            return node
        node = parent
    raise j.JourneyFailure("a control outside every window")


def selected_rows(listed):
    return [c for c in j.children(listed) if j.has_state(c, j.Atspi.StateType.SELECTED)]


def select_through_list(app, listed, item):
    """Selects one row through the list's own selection (what assistive software offers as the
    list's selection), without the keyboard or the row's action."""
    for other in selected_rows(listed):
        if other != item:
            j.Atspi.Table.remove_row_selection(listed, other.get_index_in_parent())
    if not j.has_state(item, j.Atspi.StateType.SELECTED):
        j.Atspi.Table.add_row_selection(listed, item.get_index_in_parent())
    j.wait_for(
        lambda: selected_rows(listed) == [item], f"{j.name_of(item)!r} alone selected"
    )


def another_computer(s, shared):
    """Setting up another computer, in a settings folder of its own: every step's page and the
    restore window the waiting page opens."""
    app = s.start_app(env={"XDG_CONFIG_HOME": s.path("another-computer")})
    app.press("I Use It on Another Computer")
    for _ in range(4):
        if app.find_now("push button", "Restore from Backup\u2026") is not None:
            break
        app.find(contains="Step ")
        expect_no_gaps(app, "a setup step")
        app.press("Skip This Step")
        j.wait_for(
            lambda: app.find_now("push button", "Restore from Backup\u2026") is not None
            or app.find_now("push button", "Skip This Step") is not None,
            "the next step",
        )
    app.find("push button", "Restore from Backup\u2026")
    expect_no_gaps(app, "waiting for secrets")
    app.press("Restore from Backup\u2026")
    sheet = app.find("dialog", "Restore from Backup")
    expect_no_gaps(app, "the restore window", window_of(app, sheet))
    # The chosen file reads as what it shows, not only as its caption.
    app.find("label", "None chosen", within=sheet)
    app.find("password text", "Backup password", within=sheet)
    app.press("Cancel", within=sheet)
    app.gone("dialog", "Restore from Backup")
    app.signal(j.signal.SIGTERM)
    app.wait_ended()


def renamed_through_the_accessibility_interface(s, shared):
    app = shared["app"]
    app.press("Edit")
    app.fill("Name", RENAMED)
    app.press("Done")
    j.wait_for(lambda: s.names(PROJECT) == [RENAMED], f"kelto to list {RENAMED} alone")
    j.expect_equal(s.value(PROJECT, RENAMED), VALUE, "the renamed secret's value")
    app.find("label", RENAMED, within=steps.main_window_of(app))
    steps.row(app, RENAMED)


def new_secret_as_text_and_as_file(s, shared):
    app = shared["app"]
    sheet = steps.open_new_secret(app)
    window = window_of(app, sheet)
    app.find("text", "Value", within=sheet)
    expect_no_gaps(app, "New Secret, text", window)
    app.act(app.find(name="File", within=sheet))
    j.wait_for(lambda: app.find_now("text", "Value", within=sheet) is None, "the file form")
    app.find(contains="Choose", within=sheet)
    expect_no_gaps(app, "New Secret, file", window)
    app.act(app.find(name="Text", within=sheet))
    app.find("text", "Value", within=sheet)
    app.press("Cancel", within=sheet)
    app.gone("dialog", "New Secret")


def search_with_results_and_with_none(s, shared):
    app = shared["app"]
    window = steps.main_window_of(app)
    search = app.find("text", "Search All Projects", within=window)
    app.set_text(search, RENAMED[:4])
    steps.row(app, RENAMED)
    app.find("label", "1 secret", within=window)
    expect_no_gaps(app, "search with a result", window)
    app.set_text(search, "NOTHING_LIKE_IT")
    app.find("label", "0 secrets", within=window)
    expect_no_gaps(app, "search without results", window)
    app.set_text(search, "")
    app.find("label", PROJECT, within=window)


def selected_through_the_accessibility_interface(s, shared):
    """The sidebar and the list show the row assistive software selected."""
    app = shared["app"]
    window = steps.main_window_of(app)
    sidebar = app.find("list", "Sidebar", within=window)
    select_through_list(app, sidebar, app.find("list item", "shared", within=sidebar))
    app.find("label", "shared", within=window)
    app.find(contains="No Secrets", within=window)
    project = app.find("list item", PROJECT, within=sidebar)
    app.act(project)
    j.wait_for(lambda: selected_rows(sidebar) == [project], f"{PROJECT} selected")
    app.find("label", PROJECT, within=window)
    steps.row(app, RENAMED)


def the_import_preview(s, shared):
    app = shared["app"]
    source = s.write("import/.env", IMPORTED)
    done = s.kelto("import", PROJECT, source)
    j.expect(done.returncode == 0, f"kelto import ended with {done.returncode}: {done.stderr}")
    sheet = app.find("dialog", "Import .env")
    app.find(contains="Will add (2)", within=sheet)
    expect_no_gaps(app, "the import preview", window_of(app, sheet))
    app.press("Import", within=sheet)
    app.gone("dialog", "Import .env")
    j.wait_for(
        lambda: s.names(PROJECT) == sorted([RENAMED, "DB_URL", "QUEUE_URL"]),
        "kelto to list the imported secrets",
    )
    alert = app.find("alert", contains="Imported 2 secrets")
    expect_no_gaps(app, "the import's alert", alert)
    app.press("OK", within=alert)
    j.wait_for(lambda: not j.is_showing(alert), "the import's alert to close")


def the_export_and_its_password_prompt(s, shared):
    app = shared["app"]
    target = s.path("export", ".env")
    j.os.makedirs(j.os.path.dirname(target))
    done = s.kelto("export", PROJECT, target)
    j.expect(done.returncode == 0, f"kelto export ended with {done.returncode}: {done.stderr}")
    sheet = app.find("dialog", "Export project to .env")
    expect_no_gaps(app, "the export", window_of(app, sheet))
    app.press("Export", within=sheet)
    prompt = app.find("dialog", "Orrindel")
    app.find("password text", "Password", within=prompt)
    expect_no_gaps(app, "the password prompt", window_of(app, prompt))
    app.press("Cancel", within=prompt)
    j.wait_for(lambda: not j.is_showing(prompt), "the password prompt to close")
    left = app.find_now("dialog", "Export project to .env")
    if left is not None:
        app.press("Cancel", within=left)
        app.gone("dialog", "Export project to .env")
    j.expect(not j.os.path.exists(target), "a cancelled export wrote the file")


def recently_deleted(s, shared):
    """A replaced and a deleted entry of one name: the rows sound different, and the one
    selected shows in the detail column with its name."""
    app = shared["app"]
    window = steps.main_window_of(app)
    choose(app, steps.row(app, RENAMED))
    app.press("Edit")
    app.press("Replace")
    app.fill("New value", "sk-live-rotated")
    app.press("Done")
    j.wait_for(lambda: s.value(PROJECT, RENAMED) == "sk-live-rotated", "the new value")
    app.press("Edit")
    app.press("Delete")
    question = app.find(contains=f"Delete {RENAMED}?")
    app.press("Delete", within=window_of(app, question))
    j.wait_for(lambda: RENAMED not in (s.names(PROJECT) or []), f"{RENAMED} to go")

    sidebar = app.find("list", "Sidebar", within=window)
    select_through_list(app, sidebar, app.find("list item", "Recently Deleted", within=sidebar))
    listed = app.find("list", "Recently Deleted", within=window)

    def entries():
        found = [
            c for c in j.children(listed) if j.name_of(c).startswith(f"{RENAMED}, {PROJECT}, ")
        ]
        return found if len(found) == 2 else None

    rows = j.wait_for(entries, "the replaced and the deleted entry")
    by_kind = {}
    for item in rows:
        said = j.name_of(item)
        kind = "Replaced" if f", Replaced " in said else "Deleted" if ", Deleted " in said else None
        j.expect(kind is not None, f"the row {said!r} does not say what happened")
        by_kind[kind] = item
    j.expect(len(by_kind) == 2, "a deleted and a replaced entry sound the same")
    expect_no_gaps(app, "Recently Deleted", window)

    app.act(by_kind["Deleted"])
    j.wait_for(lambda: selected_rows(listed) == [by_kind["Deleted"]], "the deleted entry chosen")
    app.find("label", RENAMED, within=window)
    app.find("label", contains=f"{PROJECT} \u00b7 Deleted", within=window)
    expect_no_gaps(app, "Recently Deleted, the deleted entry", window)
    select_through_list(app, listed, by_kind["Replaced"])
    app.find("label", contains=f"{PROJECT} \u00b7 Replaced", within=window)
    j.expect(
        app.find_now("label", contains=f"{PROJECT} \u00b7 Deleted", within=window) is None,
        "the detail column still shows the entry selected before",
    )
    expect_no_gaps(app, "Recently Deleted, the replaced entry", window)


def a_file_review_sheet(s, shared):
    """Installing kelto from Get Started reviews the shell file it changes."""
    app = shared["app"]
    window = steps.main_window_of(app)
    app.press("Install", within=app.find(name="Get Started", within=window))

    def review():
        for dialog in j.find_all(app.root, "dialog"):
            if j.name_of(dialog).startswith("Change ") and j.name_of(dialog).endswith("?"):
                return dialog
        return None

    sheet = j.wait_for(review, "the review of the shell file's change")
    app.find("push button", "Add Completion", within=sheet)
    expect_no_gaps(app, "a file review sheet", window_of(app, sheet))
    app.press("Add Completion", within=sheet)
    j.wait_for(lambda: not j.is_showing(sheet), "the review to close")
    alert = app.find("alert", "kelto installed")
    expect_no_gaps(app, "the install's alert", alert)
    app.press("OK", within=alert)
    j.wait_for(lambda: not j.is_showing(alert), "the install's alert to close")


def every_settings_tab(s, shared):
    app = shared["app"]
    app.focus(app.find("text", "Search All Projects"))
    j.keys("ctrl+comma")
    tabs = ("General", "File Changes", "Backups")

    def settings():
        for window in app.windows():
            if all(j.find_all(window, "check box", tab) for tab in tabs):
                return window
        return None

    window = j.wait_for(settings, "the Settings window")
    for tab in tabs:
        button = app.find("check box", tab, within=window)
        if not j.has_state(button, j.Atspi.StateType.CHECKED):
            app.act(button)
        j.wait_for(lambda: j.has_state(button, j.Atspi.StateType.CHECKED), f"{tab} chosen")
        j.wait_for(lambda: j.name_of(window) == tab, f"the {tab} tab's title")
        expect_no_gaps(app, f"Settings, {tab}", window)


j.run_steps(
    "Every main state offers a full accessible tree",
    [
        ("setting up another computer, up to the restore window", another_computer),
        ("Welcome names its controls and hides its step", welcome),
        ("the empty main window", empty_main_window),
        ("a project with a secret", a_project_with_a_secret),
        ("the secret viewed, edited and replaced", the_secret_viewed_edited_and_replaced),
        ("a name set through AT-SPI is the name kelto lists", renamed_through_the_accessibility_interface),
        ("New Secret as text and as a file", new_secret_as_text_and_as_file),
        ("search with results and with none", search_with_results_and_with_none),
        ("a row selected through AT-SPI is the one shown", selected_through_the_accessibility_interface),
        ("the import preview", the_import_preview),
        ("the export and its password prompt", the_export_and_its_password_prompt),
        ("Recently Deleted with a deleted and a replaced entry", recently_deleted),
        ("a file review sheet", a_file_review_sheet),
        ("every Settings tab", every_settings_tab),
    ],
)
