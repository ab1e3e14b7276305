"""The accessible tree of the sheets and the other places, as a screen reader meets them: the
import preview and its alert, the export and its password prompt, Recently Deleted with a
deleted and a replaced entry of one name, a file review sheet and its alert, and every Settings
tab. Every state must offer a name for each control the keyboard reaches and each row, a label's
own text as its name, a name for each image, and nothing hidden as showing."""

import accessibility as a11y
import journey as j
import steps

PROJECT = "webshop"
NAME = "BILLING_KEY"
VALUE = "sk-live-4f9a"
IMPORTED = "DB_URL=postgres://db/shop\nQUEUE_URL=amqp://queue\n"


def a_project_and_a_secret(s, shared):
    app = s.start_app()
    shared["app"] = app
    app.press("Skip Setup")
    steps.main_window(app)
    steps.create_project(app, PROJECT)
    steps.add_text_secret(app, PROJECT, NAME, VALUE)
    app.find("label", "1 secret")


def the_import_preview(s, shared):
    app = shared["app"]
    source = s.write("import/.env", IMPORTED)
    sheet = steps.sheet_from_kelto(s, app, "Import .env", "import", PROJECT, source)
    app.find(contains="Will add (2)", within=sheet)
    # The focus is reported where the keyboard's ring is: on the preview's first row, its header,
    # that row alone.
    def on_the_header():
        focused = app.focused()
        return focused is not None and (j.role_of(focused), j.name_of(focused)) == (
            "list item",
            "Will add (2)",
        )

    j.wait_for(on_the_header, "the focus reported on the preview's header row")
    preview = app.find("list", "Preview", within=sheet)
    j.expect(not j.is_focused(preview), "the preview reports the focus beside its row")
    a11y.expect_no_gaps(app, "the import preview", a11y.window_of(app, sheet))
    a11y.expect_no_child_past_the_end(app, a11y.window_of(app, sheet), "the import preview")
    app.press("Import", within=sheet)
    app.gone("dialog", "Import .env")
    j.wait_for(
        lambda: s.names(PROJECT) == sorted([NAME, "DB_URL", "QUEUE_URL"]),
        "kelto to list the imported secrets",
    )
    alert = app.find("alert", contains="Imported 2 secrets")
    # The alert shows its icon, named for a screen reader.
    app.find(name="Information", within=alert)
    a11y.expect_no_gaps(app, "the import's alert", alert)
    app.press("OK", within=alert)
    j.wait_for(lambda: not j.is_showing(alert), "the import's alert to close")


def the_export_and_its_password_prompt(s, shared):
    app = shared["app"]
    target = s.path("export", ".env")
    j.os.makedirs(j.os.path.dirname(target))
    sheet = steps.sheet_from_kelto(s, app, "Export project to .env", "export", PROJECT, target)
    a11y.expect_no_gaps(app, "the export", a11y.window_of(app, sheet))
    a11y.expect_no_child_past_the_end(app, a11y.window_of(app, sheet), "the export")
    app.press("Export", within=sheet)
    prompt = steps.password_prompt(app)
    said = j.name_of(prompt)
    j.expect(
        said.startswith("Orrindel is trying to export ") and f" from {PROJECT} to " in said,
        f"the password prompt is named {said!r}, not for the export it asks to allow",
    )
    app.find("password text", "Password", within=prompt)
    a11y.expect_no_gaps(app, "the password prompt", a11y.window_of(app, prompt))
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
    a11y.choose(app, steps.row(app, NAME))
    app.press("Edit")
    app.press("Replace")
    app.fill("New value", "sk-live-rotated")
    app.press("Done")
    j.wait_for(lambda: s.value(PROJECT, NAME) == "sk-live-rotated", "the new value")
    steps.delete_from_editor(app, NAME)
    j.wait_for(lambda: NAME not in (s.names(PROJECT) or []), f"{NAME} to go")

    sidebar = app.find("list", "Sidebar", within=window)
    a11y.select_through_list(app, sidebar, app.find("list item", "Recently Deleted", within=sidebar))
    listed = app.find("list", "Recently Deleted", within=window)

    def entries():
        found = [
            c for c in j.children(listed) if j.name_of(c).startswith(f"{NAME}, {PROJECT}, ")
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
    a11y.expect_no_gaps(app, "Recently Deleted", window)

    app.act(by_kind["Deleted"])
    j.wait_for(lambda: a11y.selected_rows(listed) == [by_kind["Deleted"]], "the deleted entry chosen")
    app.find("label", NAME, within=window)
    app.find("label", contains=f"{PROJECT} \u00b7 Deleted", within=window)
    a11y.expect_no_gaps(app, "Recently Deleted, the deleted entry", window)
    a11y.select_through_list(app, listed, by_kind["Replaced"])
    app.find("label", contains=f"{PROJECT} \u00b7 Replaced", within=window)
    j.expect(
        app.find_now("label", contains=f"{PROJECT} \u00b7 Deleted", within=window) is None,
        "the detail column still shows the entry selected before",
    )
    a11y.expect_no_gaps(app, "Recently Deleted, the replaced entry", window)


def a_file_review_sheet(s, shared):
    """Installing kelto from Get Started reviews the shell file it changes."""
    app = shared["app"]
    window = steps.main_window_of(app)
    app.press("Install", within=app.find(name="Get Started", within=window))

    sheet = steps.file_change_review(app)
    app.find("push button", "Add Completion", within=sheet)
    # The diff is a document to read, named for what it holds.
    changes = app.find(name="Changes", within=sheet)
    j.expect_equal(j.role_of(changes), "document frame", "the role of the diff")
    a11y.expect_no_gaps(app, "a file review sheet", a11y.window_of(app, sheet))
    a11y.expect_no_child_past_the_end(app, a11y.window_of(app, sheet), "a file review sheet")
    app.press("Add Completion", within=sheet)
    j.wait_for(lambda: not j.is_showing(sheet), "the review to close")
    alert = app.find("alert", "kelto installed")
    a11y.expect_no_gaps(app, "the install's alert", alert)
    app.press("OK", within=alert)
    j.wait_for(lambda: not j.is_showing(alert), "the install's alert to close")


def every_settings_tab(s, shared):
    app = shared["app"]
    window = steps.open_settings(app)
    j.expect_equal(j.role_of(window), "frame", "the Settings window's role")
    for tab in steps.SETTINGS_TABS:
        steps.show_settings_tab(app, window, tab)
        a11y.expect_no_gaps(app, f"Settings, {tab}", window)
        a11y.expect_no_child_past_the_end(app, window, f"Settings, {tab}")
    steps.close_settings(window)
    # Nothing of the closed window is offered as showing.
    a11y.expect_no_gaps(app, "the main window after Settings closed", steps.main_window_of(app))


j.run_steps(
    "The sheets and other places offer a full accessible tree",
    [
        ("the main window with a project and a secret", a_project_and_a_secret),
        ("the import preview", the_import_preview),
        ("the export and its password prompt", the_export_and_its_password_prompt),
        ("Recently Deleted with a deleted and a replaced entry", recently_deleted),
        ("a file review sheet", a_file_review_sheet),
        ("every Settings tab", every_settings_tab),
    ],
)
