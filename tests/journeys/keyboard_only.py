"""The first start with the keyboard alone: every action is a real key event (XTest); AT-SPI only
reads where the focus is and what the window shows, as a user's eyes would. Skip setup, create
a project, add a text secret and a file secret chosen in the file dialog; kelto reads both. The
menus, opened with Alt and a letter, act on the selected row."""

import journey as j
import steps

PROJECT = "keyboard"
TEXT_NAME = "GITHUB_TOKEN"
TEXT_VALUE = "ghp_keyboard 123"
FILE_NAME = "SERVICE_ACCOUNT"
FILE_BYTES = b'{"type": "service_account", "key": "\\u00e9t\\u00e9"}\n'


def return_presses_the_focused_button(s, shared):
    app = s.start_app()
    shared["app"] = app
    app.find(contains="Welcome to Orrindel")
    app.wait_focused("push button", "This Is My First Computer")
    j.keys("Return")
    app.find(contains="Install kelto")
    # Return on Back goes back; it never presses the page's main button (installing kelto).
    app.tab_to("push button", "Back")
    j.keys("Return")
    app.find(contains="Welcome to Orrindel")


def skip_setup(s, shared):
    app = shared["app"]
    app.find(contains="Welcome to Orrindel")
    app.tab_to("push button", "Skip Setup")
    j.keys("space")
    steps.main_window(app)


def create_project(s, shared):
    steps.create_project_by_keys(s, shared["app"], PROJECT)


def add_text_secret(s, shared):
    app = shared["app"]
    steps.main_window_has_keys(app)
    j.keys("ctrl+n")
    sheet = app.find("dialog", "New Secret")
    app.wait_focused("text", "Name")
    j.type_text(TEXT_NAME)
    app.tab_to("text", "Value")
    j.type_text(TEXT_VALUE)
    app.tab_to("push button", "Add")
    j.keys("space")
    j.wait_for(lambda: not j.is_showing(sheet), "the New Secret sheet to close")
    j.wait_for(lambda: s.names(PROJECT) == [TEXT_NAME], f"kelto to list {TEXT_NAME}")


def add_file_secret(s, shared):
    app = shared["app"]
    source = s.write("keys/service.json", FILE_BYTES)
    steps.main_window_has_keys(app)
    j.keys("ctrl+n")
    sheet = app.find("dialog", "New Secret")
    app.wait_focused("text", "Name")
    j.type_text(FILE_NAME)
    # Text and File are one choice: Tab stops on the checked one, an arrow key moves to the
    # other and checks it.
    app.tab_to("radio button", "Text")
    j.keys("Right")
    kind = app.wait_focused("radio button", "File")
    j.wait_for(lambda: j.has_state(kind, j.Atspi.StateType.CHECKED), "File to be checked")
    app.tab_to("push button", "Choose File")
    j.keys("space")
    # The file dialog opens with the focus in its name field: type the path, confirm.
    field = j.wait_for(
        lambda: next(
            (f for f in [app.focused()] if f is not None and j.role_of(f) == "text"
             and "name" in j.name_of(f).lower()),
            None,
        ),
        "the focus in the file dialog's name field",
    )
    j.type_text(source)
    j.wait_for(lambda: j.text_of(field) == source, "the typed path")
    j.keys("Return")
    app.find(contains="service.json", within=sheet)
    app.tab_to("push button", "Add")
    j.keys("space")
    j.wait_for(lambda: not j.is_showing(sheet), "the New Secret sheet to close")


def kelto_reads_both(s, shared):
    app = shared["app"]
    for name in (TEXT_NAME, FILE_NAME):
        steps.row(app, name)
    j.expect_equal(s.value(PROJECT, TEXT_NAME), TEXT_VALUE, TEXT_NAME)
    done = s.kelto(PROJECT, "sh", "-c", f'od -An -tx1 -v "${FILE_NAME}"')
    j.expect(done.returncode == 0, f"reading {FILE_NAME}'s file failed: {done.stderr}")
    j.expect_equal(bytes.fromhex("".join(done.stdout.split())), FILE_BYTES, f"{FILE_NAME}'s bytes")


def menus_opened_with_keys_act_on_the_selected_row(s, shared):
    app = shared["app"]
    steps.main_window_has_keys(app)
    steps.select(app, steps.row(app, TEXT_NAME))
    steps.choose_from_menu("alt+e", ["Copy"])
    j.wait_for(lambda: j.clipboard_text() == TEXT_NAME, f"Edit > Copy to copy {TEXT_NAME}")
    steps.choose_from_menu("alt+s", ["Delete\u2026"])
    question = app.find(contains=f"Delete {TEXT_NAME}?")
    j.keys("Escape")
    j.wait_for(lambda: not j.is_showing(question), "the delete confirmation to close")
    j.expect_equal(s.names(PROJECT), sorted([TEXT_NAME, FILE_NAME]), "the secrets after Escape")


STEPS = [
    ("Return on the first page's main button, then Tab to Back and Return goes back",
     return_presses_the_focused_button),
    ("Tab to Skip Setup, Space", skip_setup),
    ("Ctrl+Shift+N, a name, Return creates the project", create_project),
    ("Ctrl+N, name, Tab, value, Tab to Add, Space adds a text secret", add_text_secret),
    ("Ctrl+N, File, Choose File, a path, Return, Add adds a file secret", add_file_secret),
    ("both rows show; kelto reads the text and the file's bytes", kelto_reads_both),
    ("with a row selected, Alt+E, Copy copies its name and Alt+S, Delete… asks to delete it",
     menus_opened_with_keys_act_on_the_selected_row),
]

if __name__ == "__main__":
    j.run_steps("keyboard only", STEPS)
