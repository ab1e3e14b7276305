"""Steps through Orrindel's windows that several journeys take, written against what the window
shows (roles and accessible names), through AT-SPI actions unless a step says otherwise."""

import os

import journey as j


def main_window(app):
    return app.find("push button", "New Project")


def main_window_of(app):
    """The main window itself (the window that holds the sidebar)."""
    for window in app.windows():
        if j.find_all(window, "list", "Sidebar"):
            return window
    raise j.JourneyFailure("the main window does not show")


def main_window_has_keys(app):
    """Waits until the main window has the keyboard, as a user sees it before pressing a shortcut:
    after the window first shows, and after a sheet over it closes."""
    return j.wait_for(
        lambda: j.has_state(main_window_of(app), j.Atspi.StateType.ACTIVE),
        "the main window to have the keyboard",
    )


def first_start(s):
    """Starts the application on an empty keyring and skips setup to the main window."""
    app = s.start_app()
    app.find(contains="Welcome to Orrindel")
    app.press("Skip Setup")
    main_window(app)
    return app


def start_with_projects(s, projects, secrets):
    """Starts the application on an empty keyring, creates `projects` in their order and adds
    `secrets` ((name, value) pairs) to the last of them, which is chosen: the application."""
    app = first_start(s)
    for project in projects:
        create_project(app, project)
    select_project(app, projects[-1])
    for name, value in secrets:
        add_text_secret(app, projects[-1], name, value)
    return app


def create_project(app, name):
    app.press("New Project")
    sheet = app.find("dialog", "New Project")
    app.fill("Name", name, within=sheet)
    app.press("Create", within=sheet)
    app.gone("dialog", "New Project")
    app.find(contains=f"{name}")


def create_project_by_keys(s, app, name):
    """Ctrl+Shift+N, the name and Return; kelto then lists the empty project."""
    main_window_has_keys(app)
    j.keys("ctrl+shift+n")
    sheet = app.find("dialog", "New Project")
    app.wait_focused("text", "Name")
    j.type_text(name)
    j.keys("Return")
    j.wait_for(lambda: not j.is_showing(sheet), "the New Project sheet to close")
    j.wait_for(lambda: s.names(name) == [], f"kelto to list the empty project {name}")


def leave_menus(watch):
    """Escape closes the menu, then leaves the menu bar: the focus is heard going back outside
    them, where it was."""
    for _ in range(3):
        watch.last()
        count = len(watch.heard)
        j.keys("Escape")
        if watch.next_after(count)[0] != "menu item":
            return
    raise j.JourneyFailure(f"Escape never left the menus; heard {watch.heard[-6:]}")


def select_project(app, name):
    sidebar = app.find(name="Sidebar")
    item = app.find(name=name, within=sidebar)
    select(app, item)


SELECTED = j.Atspi.StateType.SELECTED


def select(app, item):
    """Selects a list row as a keyboard user does: Tab into the list, then the arrow keys until
    the row is the current one (the window follows the current row)."""
    listed = item.get_parent()
    target = item.get_index_in_parent()
    focus_in_list(app, listed)

    def current():
        for child in j.children(listed):
            if j.is_focused(child):
                return child
        return None

    def selected():
        return [child for child in j.children(listed) if j.has_state(child, SELECTED)]

    stuck = False
    for _ in range(60):
        now = current()
        chosen = selected()
        if now == item and chosen == [item]:
            return
        # The list took the focus on this row without selecting it. Space selects it, but adds it
        # to another row selected already; an arrow key chooses the row it moves to alone, so
        # then away and back, unless there is nowhere to go.
        if now == item and (not chosen or stuck):
            j.keys("space")
            try:
                j.wait_for(lambda: selected() == [item], "Space to select the row", timeout=5)
            except j.JourneyFailure:
                pass
            continue
        before = now
        if now == item:
            towards = "Down" if target == 0 else "Up"
        else:
            towards = "Down" if now is None or now.get_index_in_parent() < target else "Up"
        j.keys(towards)
        try:
            j.wait_for(lambda: current() != before, "the current row to move", timeout=5)
        except j.JourneyFailure:
            stuck = now == item
    raise j.JourneyFailure(f"the arrow keys never reached {j.name_of(item)!r}")


def edit(app, name):
    """Selects the secret `name` and opens it for editing: the editor's Done button."""
    select(app, row(app, name))
    app.press("Edit")
    return app.find("push button", "Done")


def tag_secret(app, name, tag):
    """Gives the secret `name` the tag `tag`, typed in its editor and taken with Return, and
    saves."""
    edit(app, name)
    field = app.fill("Tags", tag)
    app.focus(field)
    j.keys("Return")
    app.find("push button", f"Remove {tag}")
    app.press("Done")
    app.gone("push button", "Done")


def delete_from_editor(app, name):
    """Deletes the secret `name` from its editor, confirmed in the window that asks."""
    edit(app, name)
    app.press("Delete")
    question = app.find(contains=f"Delete {name}?")
    box = j.wait_for(
        lambda: next((w for w in app.windows() if j.find_all(w, name=j.name_of(question))), None),
        "the window asking",
    )
    app.press("Delete", within=box)


def open_new_secret(app):
    """The list's add button: "New Secret" in an empty project, "Add Secret" above a list."""
    button = j.wait_for(
        lambda: next(
            (
                b
                for b in j.find_all(main_window_of(app), "push button")
                if j.name_of(b) in ("New Secret", "Add Secret") and j.is_enabled(b)
            ),
            None,
        ),
        "an enabled New Secret or Add Secret button",
    )
    app.act(button)
    return app.find("dialog", "New Secret")


def add_text_secret(app, project, name, value):
    sheet = open_new_secret(app)
    app.find(contains=f"New Secret in {project}", within=sheet)
    app.fill("Name", name, within=sheet)
    app.fill("Value", value, within=sheet)
    app.press("Add", within=sheet)
    app.gone("dialog", "New Secret")
    app.find(name=name)


def add_file_secret(s, app, name, data):
    """Adds the file secret `name` from New Secret, its file (holding `data`) chosen in the file
    dialog."""
    source = s.write("certs/server.pem", data)
    sheet = open_new_secret(app)
    app.fill("Name", name, within=sheet)
    app.press("File", role="radio button", within=sheet)
    app.press("Choose File", within=sheet)
    choose_in_file_dialog(app, source)
    app.find(contains="server.pem", within=sheet)
    app.press("Add", within=sheet)
    app.gone("dialog", "New Secret")


def open_new_secret_with_input(app, name):
    """Opens New Secret and types a name: input the window has not saved."""
    sheet = open_new_secret(app)
    app.fill("Name", name, within=sheet)
    return sheet


# The name field of Qt's own file dialog: "File name:" for a file, "Directory:" for a folder.
FILE_DIALOG_FIELDS = ("File name:", "Directory:")


def file_dialog_field(dialog):
    for name in FILE_DIALOG_FIELDS:
        found = j.find_all(dialog, "text", name)
        if found:
            return found[0]
    return None


def file_dialog(app):
    """The open file dialog (Qt's own: a "Files" view and a name field)."""

    def found():
        for dialog in j.find_all(app.root, "dialog"):
            if file_dialog_field(dialog) is not None:
                return dialog
        return None

    return j.wait_for(found, "the file dialog")


def choose_in_file_dialog(app, path):
    """Types the full path into the file dialog's name field and confirms with Return."""
    dialog = file_dialog(app)
    field = j.wait_for(lambda: file_dialog_field(dialog), "the file dialog's name field")
    app.set_text(field, path)
    app.focus(field)
    j.keys("Return")
    j.wait_for(lambda: not j.is_showing(dialog), "the file dialog to close")


def row(app, name, within=None):
    """The list row of a secret: its accessible name is the secret's name, followed by the file
    name for a file secret ("CERT, server.pem")."""
    scope = within if within is not None else app.root

    def found():
        for item in j.find_all(scope, "list item"):
            shown = j.name_of(item)
            if shown == name or shown.startswith(name + ", "):
                return item
        return None

    return j.wait_for(found, f"a row for {name}")


def list_has_focus(listed):
    """The list has the keyboard focus: on its current row, or on itself while it has none."""
    return j.is_focused(listed) or any(j.is_focused(row) for row in j.children(listed))


def focus_in_list(app, listed):
    """Moves the keyboard focus into a list with Tab (lists take no focus through AT-SPI)."""
    if list_has_focus(listed):
        return
    # The focus events say when the focus has moved, without reading the whole window.
    watch = j.FocusWatch()
    try:
        for _ in range(40):
            watch.last()
            count = len(watch.heard)
            j.keys("Tab")
            try:
                watch.next_after(count, timeout=5)
            except j.JourneyFailure:
                pass
            if list_has_focus(listed):
                return
    finally:
        watch.close()
    raise j.JourneyFailure(f"Tab never reached the list {j.name_of(listed)!r}")


def open_row_menu(app, name):
    """Opens a secret row's menu from the keyboard (Shift+F10 on the current row)."""
    item = row(app, name)
    select(app, item)
    j.keys("Menu")
    return app.find("menu item", "Copy Name")


def choose_from_row_menu(app, name, path):
    """Opens a secret row's menu with the Menu key and walks it with the arrow keys, as a
    screen reader user does: Down until the focus reaches each item of `path` (a submenu opens
    with Right), Return on the last. The focus is followed through the bus's focus events."""
    select(app, row(app, name))
    choose_from_menu("Menu", path)


def choose_from_menu(opening, path):
    """Opens a menu with the keys `opening` (the Menu key; Alt and a menu bar menu's letter, such
    as "alt+s") and walks it with the arrow keys: Down until the focus reaches each item of
    `path` (a submenu opens with Right), Return on the last. The focus is followed through the
    bus's focus events."""
    watch = j.FocusWatch()
    try:
        j.keys(opening)
        # A menu bar's menu opens with the focus on its first item (a row's menu, on none). Until
        # that is heard, a Down would be heard only after it, and the item heard last would not be
        # the one with the focus.
        if opening.startswith("alt+"):
            watch.menu_reached()
        for depth, wanted in enumerate(path):
            target = ("menu item", wanted)
            for _ in range(20):
                if watch.last() == target:
                    break
                count = len(watch.heard)
                j.keys("Down")
                watch.next_after(count)
            else:
                raise j.JourneyFailure(
                    f"the arrow keys never reached {wanted!r} in the menu; "
                    f"heard {watch.heard[-8:]}"
                )
            if depth + 1 < len(path):
                count = len(watch.heard)
                j.keys("Right")
                # The submenu opens with the focus on its first item.
                watch.next_after(count)
            else:
                j.keys("Return")
    finally:
        watch.close()


def sheet_from_kelto(s, app, title, *arguments):
    """Runs kelto with `arguments`, which hands the work to the running application: the sheet
    `title` it opens there."""
    done = s.kelto(*arguments)
    j.expect(
        done.returncode == 0, f"kelto {arguments[0]} ended with {done.returncode}: {done.stderr}"
    )
    return app.find("dialog", title)


SETTINGS_TABS = ("General", "File Changes", "Backups")


def open_settings(app):
    """Opens Settings with its shortcut from the search field: its window, once it shows every
    tab."""
    app.focus(app.find("text", "Search All Projects"))
    j.keys("ctrl+comma")

    def settings():
        for window in app.windows():
            if all(j.find_all(window, "radio button", tab) for tab in SETTINGS_TABS):
                return window
        return None

    return j.wait_for(settings, "the Settings window")


def show_settings_tab(app, window, tab):
    """Chooses `tab` in the Settings `window`, and waits until it is chosen and titles the
    window."""
    button = app.find("radio button", tab, within=window)
    if not j.has_state(button, j.Atspi.StateType.CHECKED):
        app.act(button)
    j.wait_for(lambda: j.has_state(button, j.Atspi.StateType.CHECKED), f"{tab} chosen")
    j.wait_for(lambda: j.name_of(window) == f"Settings \u2014 {tab}", f"the {tab} tab's title")


def close_settings(window):
    """Closes the Settings `window` with Escape."""
    j.keys("Escape")
    j.wait_for(lambda: not j.is_showing(window), "the Settings window to close")


def password_prompt(app):
    """The password prompt, named for what it asks ("Orrindel is trying to ...")."""
    return app.find("dialog", contains="Orrindel is trying to ")


def authenticate(app, password, confirm="Return"):
    """Answers the password prompt: types the password, then confirms with Return or OK."""
    dialog = password_prompt(app)
    field = app.find("password text", "Password", within=dialog)
    app.focus(field)
    j.type_text(password)
    ok = app.find("push button", "OK", within=dialog)
    j.wait_for(lambda: j.is_enabled(ok), "OK to be enabled by the typed password")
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


def expect_centred_over(sheet, window, slack=40):
    """The window titled `sheet` stands centred over the one titled `window`, frame over frame, its
    whole frame on the screen, once the window manager has framed both."""
    frames = {}

    def centred():
        frames["sheet"] = j.frame_on_display(sheet)
        frames["window"] = j.frame_on_display(window)
        if frames["sheet"] is None or frames["window"] is None:
            return False
        (sx, sy, sw, sh), (wx, wy, ww, wh) = frames["sheet"], frames["window"]
        return abs((sx + sw / 2) - (wx + ww / 2)) <= slack and abs(
            (sy + sh / 2) - (wy + wh / 2)
        ) <= slack

    try:
        j.wait_for(centred, f"{sheet!r} centred over {window!r}")
    except j.JourneyFailure as failure:
        raise j.JourneyFailure(f"{failure}; the frames stand at {frames}") from None
    x, y, width, height = frames["sheet"]
    rx, ry, rwidth, rheight = j.screen_room()
    j.expect(
        rx <= x and ry <= y and x + width <= rx + rwidth and y + height <= ry + rheight,
        f"{sheet!r} reaches out of the screen: its frame is {frames['sheet']}",
    )


def file_change_review(app):
    """Waits for the sheet that reviews a change of a user's file ("Change …?") and returns it."""

    def review():
        for dialog in j.find_all(app.root, "dialog"):
            if j.name_of(dialog).startswith("Change ") and j.name_of(dialog).endswith("?"):
                return dialog
        return None

    return j.wait_for(review, "the review of the shell file's change")
