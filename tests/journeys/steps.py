"""Steps through Orrindel's windows that several journeys take, written against what the window
shows (roles and accessible names), through AT-SPI actions unless a step says otherwise."""

import os

import journey as j


def main_window(app):
    return app.find("push button", "New Project")


def first_start(s):
    """Starts the application on an empty keyring and skips setup to the main window."""
    app = s.start_app()
    app.find(contains="Welcome to Orrindel")
    app.press("Skip Setup")
    main_window(app)
    return app


def create_project(app, name):
    app.press("New Project")
    sheet = app.find("dialog", "New Project")
    app.fill("Name", name, within=sheet)
    app.press("Create", within=sheet)
    app.gone("dialog", "New Project")
    app.find(contains=f"{name}")


def select_project(app, name):
    sidebar = app.find(name="Sidebar")
    item = app.find(name=name, within=sidebar)
    select(app, item)


def select(app, item):
    """Selects a list row as a click does: through the list's selection, else the row's action."""
    parent = item.get_parent()
    selection = parent.get_selection_iface() if parent is not None else None
    if selection is not None:
        j.Atspi.Selection.clear_selection(selection)
        j.Atspi.Selection.select_child(selection, item.get_index_in_parent())
    else:
        app.act(item)
    j.wait_for(
        lambda: j.has_state(item, j.Atspi.StateType.SELECTED), f"{j.name_of(item)!r} selected"
    )


def open_new_secret(app):
    app.press("New Secret")
    return app.find("dialog", "New Secret")


def add_text_secret(app, project, name, value):
    sheet = open_new_secret(app)
    app.find(contains=f"New Secret in {project}", within=sheet)
    app.fill("Name", name, within=sheet)
    app.fill("Value", value, within=sheet)
    app.press("Add", within=sheet)
    app.gone("dialog", "New Secret")
    app.find(name=name)


def open_new_secret_with_input(app, name):
    """Opens New Secret and types a name: input the window has not saved."""
    sheet = open_new_secret(app)
    app.fill("Name", name, within=sheet)
    return sheet


def choose_in_file_dialog(app, path):
    """Types the file's full path into the file dialog's name field and confirms with Return."""

    def name_field():
        for dialog in j.find_all(app.root, "dialog") + j.find_all(app.root, "file chooser"):
            for field in j.find_all(dialog, "text"):
                if "name" in j.name_of(field).lower():
                    return dialog, field
        return None

    dialog, field = j.wait_for(name_field, "the file dialog's name field")
    app.set_text(field, path)
    app.focus(field)
    j.keys("Return")
    j.wait_for(lambda: not j.is_showing(dialog), "the file dialog to close")


def row(app, name):
    return app.find("list item", name)


def open_row_menu(app, name):
    """Opens a secret row's menu from the keyboard (Shift+F10 on the current row)."""
    item = row(app, name)
    select(app, item)
    app.focus(item.get_parent())
    j.keys("shift+F10")
    return app.find("menu item", "Copy Name")


def authenticate(app, password, confirm="Return"):
    """Answers the password prompt: types the password, then confirms with Return or OK."""
    dialog = app.find("dialog", "Orrindel")
    field = app.find("password text", "Password", within=dialog)
    app.focus(field)
    j.type_text(password)
    j.wait_for(lambda: len(j.text_of(field)) == len(password), "the typed password")
    if confirm == "Return":
        j.keys("Return")
    else:
        app.press(confirm, within=dialog)
    return dialog


def quit_with_keys(app):
    j.keys("ctrl+q")
    app.wait_ended()


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def exists(path):
    return os.path.exists(path)
