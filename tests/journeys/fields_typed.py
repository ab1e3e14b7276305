"""The one-line fields typed with real keys, as users type them: setup's project name and the
New Secret sheet it opens, the search field, New Project's and Rename Project's name, the
editor's Name and Tags, the file dialog's name field (Import) and the password prompt (Export).
After the last key of each, the application is quiet within a couple of seconds, answers on the
accessibility bus, and the field holds what was typed; what it confirms is what the application
did with the typed text: kelto lists the project, the secret, the new name; the import reads the
file typed; the prompt lets the export write its file. The places without a field of their own
(a file's review, Import, Export, every Settings tab) are looked at too: every field the windows
offer is one the typing journeys type into."""

import os

import journey as j
import steps
import text_fields
import typist

SETUP_PROJECT = "billing-api"
SETUP_SECRET = ("stripe_secret_key", "STRIPE_SECRET_KEY", "sk_test_4eC39HqLyjWDarjtT1zdp7dc")
SEARCHED = "stripe"
PROJECT = "payments-worker"
RENAMED = "payments-service"
EDITED_NAME = "STRIPE_RESTRICTED_KEY"
TAGS = ["payments", "production"]
IMPORTED = (
    "DATABASE_URL=postgres://shop:secret@db.internal:5432/shop\nREDIS_URL=redis://cache:6379\n"
)


def type_line(app, role, name, typed, what, within=None, over=False, shown=None):
    """Types `typed` into the field `name`, over what it held when `over`; checks what must hold
    after the last key, the field showing `shown` (the typed text unless the field writes it
    otherwise). Returns the field."""
    field = typist.click_into(app, role, name, within)
    if over:
        j.keys("ctrl+a")
    typist.type_text(typed)
    typist.after_last_key(app, field, typed if shown is None else shown, what)
    return field


def window_named(app, name):
    return j.wait_for(
        lambda: next((w for w in app.windows() if j.name_of(w) == name), None),
        f"the window {name!r}",
    )


def setup_with_a_project(s, shared):
    """Setup as a first computer: a file's review on the way (installing kelto), the project's
    name typed on its page, and New Secret from there."""
    app = s.start_app()
    shared["app"] = app
    app.find(contains="Welcome to Orrindel")
    text_fields.expect_known(app, "setup's welcome")
    app.press("This Is My First Computer")
    app.press("Install kelto Command")

    sheet = steps.file_change_review(app)
    text_fields.expect_known(app, "a file's review")
    # Cancel leaves the shell file as it is; kelto is linked all the same.
    app.press("Cancel", within=sheet)
    j.wait_for(lambda: not j.is_showing(sheet), "the review to close")
    alert = app.find("alert", "kelto installed")
    app.press("OK", within=alert)
    j.wait_for(lambda: not j.is_showing(alert), "the install's alert to close")
    window = window_named(app, "Set Up Orrindel")
    for _ in range(4):
        if app.find_now("text", "Project name", within=window) is not None:
            break
        shown = j.name_of(app.find("label", contains="Step ", within=window))
        text_fields.expect_known(app, f"setup, {shown}")
        app.press("Skip This Step", within=window)
        j.wait_for(lambda: app.find_now("label", shown) is None, "the next step of setup")
    text_fields.expect_known(app, "setup's project page")
    # The page proposes a name: typed over.
    type_line(
        app, "text", "Project name", SETUP_PROJECT, "setup's Project name", window, over=True
    )
    typist.click(app.find("push button", "Create Project", within=window))
    j.wait_for(lambda: s.names(SETUP_PROJECT) == [], f"kelto to list {SETUP_PROJECT}")

    typist.click(app.find("push button", "Add a Secret", within=window))
    sheet = app.find("dialog", "New Secret")
    text_fields.expect_known(app, "New Secret over setup")
    typed_name, name, value = SETUP_SECRET
    type_line(app, "text", "Name", typed_name, "New Secret's Name", sheet, shown=name)
    type_line(app, "text", "Value", value, "New Secret's Value", sheet)
    typist.click(app.find("push button", "Add", within=sheet))
    j.wait_for(lambda: not j.is_showing(sheet), "Add to close New Secret")
    j.wait_for(lambda: s.value(SETUP_PROJECT, name) == value, f"kelto to read {name}")

    while app.find_now("push button", "Open Orrindel", within=window) is None:
        shown = j.name_of(app.find("label", contains="Step ", within=window))
        text_fields.expect_known(app, f"setup, {shown}")
        app.press("Skip This Step", within=window)
        j.wait_for(lambda: app.find_now("label", shown) is None, "the next step of setup")
    text_fields.expect_known(app, "setup's last page")
    app.press("Open Orrindel", within=window)
    steps.main_window(app)
    text_fields.expect_known(app, "the main window")


def search(s, shared):
    app = shared["app"]
    window = steps.main_window_of(app)
    type_line(app, "text", "Search All Projects", SEARCHED, "the search field", window)
    # What the search finds is the secret whose name holds the typed word.
    steps.row(app, SETUP_SECRET[1], within=window)
    j.keys("ctrl+a", "BackSpace")
    j.wait_for(
        lambda: j.text_of(app.find("text", "Search All Projects", within=window)) == "",
        "the search field to empty",
    )


def new_project(s, shared):
    app = shared["app"]
    steps.main_window_has_keys(app)
    j.keys("ctrl+shift+n")
    sheet = app.find("dialog", "New Project")
    text_fields.expect_known(app, "New Project")
    type_line(app, "text", "Name", PROJECT, "New Project's Name", sheet)
    j.keys("Return")
    j.wait_for(lambda: not j.is_showing(sheet), "Return to close New Project")
    j.wait_for(lambda: s.names(PROJECT) == [], f"kelto to list {PROJECT}")


def rename_project(s, shared):
    app = shared["app"]
    steps.main_window_has_keys(app)
    steps.select_project(app, PROJECT)
    steps.choose_from_menu("Menu", ["Rename\u2026"])
    sheet = app.find("dialog", "Rename Project")
    text_fields.expect_known(app, "Rename Project")
    type_line(app, "text", "Name", RENAMED, "Rename Project's Name", sheet, over=True)
    j.keys("Return")
    j.wait_for(lambda: not j.is_showing(sheet), "Return to close Rename Project")
    j.wait_for(lambda: s.names(RENAMED) == [], f"kelto to list {RENAMED}")
    j.expect_equal(s.names(PROJECT), None, f"what kelto lists for {PROJECT} after the rename")


def edit_name_and_tags(s, shared):
    app = shared["app"]
    steps.select_project(app, SETUP_PROJECT)
    steps.select(app, steps.row(app, SETUP_SECRET[1]))
    typist.click(app.find("push button", "Edit"))
    window = steps.main_window_of(app)
    done = app.find("push button", "Done", within=window)
    text_fields.expect_known(app, "the editor")
    type_line(app, "text", "Name", EDITED_NAME, "the editor's Name", window, over=True)
    for tag in TAGS:
        type_line(app, "text", "Tags", tag, f"the editor's Tags, {tag}", window)
        # Return takes the typed tag.
        j.keys("Return")
        app.find("push button", f"Remove {tag}", within=window)
    typist.click(done)
    app.gone("push button", "Done")
    j.wait_for(lambda: s.names(SETUP_PROJECT) == [EDITED_NAME], f"kelto to list {EDITED_NAME}")
    j.expect_equal(s.value(SETUP_PROJECT, EDITED_NAME), SETUP_SECRET[2], "the renamed value")


def import_a_typed_file(s, shared):
    """File, Import .env…: the file's path typed in the file dialog."""
    app = shared["app"]
    source = s.write("service/.env", IMPORTED)
    steps.select_project(app, RENAMED)
    steps.main_window_has_keys(app)
    steps.choose_from_menu("alt+f", ["Import .env\u2026"])
    sheet = app.find("dialog", "Import .env")
    text_fields.expect_known(app, "Import, before a file is chosen")
    typist.click(app.find("push button", "Choose File", within=sheet))
    dialog = steps.file_dialog(app)
    text_fields.expect_known(app, "the file dialog")
    type_line(app, "text", "File name:", source, "the file dialog's File name", dialog)
    j.keys("Return")
    j.wait_for(lambda: not j.is_showing(dialog), "the file dialog to close")
    app.find(contains="Will add (2)", within=sheet)
    text_fields.expect_known(app, "Import's preview")
    app.press("Import", within=sheet)
    app.gone("dialog", "Import .env")
    expected = sorted(line.split("=", 1)[0] for line in IMPORTED.splitlines())
    j.wait_for(lambda: s.names(RENAMED) == expected, f"kelto to list {expected} in {RENAMED}")
    alert = app.find("alert", contains="Imported")
    app.press("OK", within=alert)
    j.wait_for(lambda: not j.is_showing(alert), "the import's alert to close")


def export_with_the_typed_password(s, shared):
    app = shared["app"]
    target = s.path("export", ".env")
    os.makedirs(os.path.dirname(target))
    sheet = steps.sheet_from_kelto(s, app, "Export project to .env", "export", RENAMED, target)
    text_fields.expect_known(app, "Export")
    app.press("Export", within=sheet)
    prompt = steps.password_prompt(app)
    text_fields.expect_known(app, "the password prompt")
    type_line(app, "password text", "Password", j.PASSWORD, "the password prompt", prompt)
    typist.click(app.find("push button", "OK", within=prompt))
    j.wait_for(lambda: os.path.exists(target), "the export to write the file")
    j.wait_for(lambda: not j.is_showing(sheet), "the export to close")
    written = steps.read_file(target).decode()
    for line in IMPORTED.splitlines():
        j.expect(line.split("=", 1)[0] in written, f"the export misses {line}: {written!r}")
    alert = app.find("alert", contains="Exported")
    app.press("OK", within=alert)
    j.wait_for(lambda: not j.is_showing(alert), "the export's alert to close")


def every_settings_tab(s, shared):
    app = shared["app"]
    window = steps.open_settings(app)
    for tab in steps.SETTINGS_TABS:
        steps.show_settings_tab(app, window, tab)
        text_fields.expect_known(app, f"Settings, {tab}")
    steps.close_settings(window)


def tags_after_a_new_start(s, shared):
    steps.quit_with_keys(shared["app"])
    app = s.start_app()
    shared["app"] = app
    steps.main_window(app)
    steps.select_project(app, SETUP_PROJECT)
    steps.select(app, steps.row(app, EDITED_NAME))
    typist.click(app.find("push button", "Edit"))
    for tag in TAGS:
        app.find("push button", f"Remove {tag}")
    typist.click(app.find("push button", "Cancel"))
    app.gone("push button", "Done")


STEPS = [
    ("setup: a review, the project's name typed, New Secret over setup", setup_with_a_project),
    ("a word typed in the search finds the secret", search),
    ("New Project's name typed, Return creates it", new_project),
    ("Rename Project's name typed over, Return renames it", rename_project),
    ("the editor's Name typed over and two tags typed, Done saves them", edit_name_and_tags),
    ("File, Import .env…: the path typed in the file dialog is imported", import_a_typed_file),
    ("Export: the typed password lets it write the file", export_with_the_typed_password),
    ("every Settings tab", every_settings_tab),
    ("the tags show again after a new start", tags_after_a_new_start),
]

if __name__ == "__main__":
    j.run_steps("fields typed", STEPS)
