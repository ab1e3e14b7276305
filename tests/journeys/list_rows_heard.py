"""A list's row is announced as taking the focus only while its list has the keyboard: the
Secrets list as the search field filters it, as a new secret is added and as one is deleted from
the editor; the Sidebar as a new project is created; Recently Deleted as its Restore button
restores the current entry. Inside a list that has the keyboard, each row the arrows reach is
still announced; in File Changes, whose buttons take the focus, a click on a change announces its
button, never the row. The bus's focus events are what a screen reader hears; keys are real key
events."""

import subprocess

import accessibility as a11y
import journey as j
import steps

PROJECT = "webshop"
OTHER = "billing"
NEW_PROJECT = "zeta"
SECRETS = ["API_KEY", "DB_URL", "TOKEN"]
ADDED = "ADDED_KEY"


class RowFocusWatch(j.FocusWatch):
    """The focus events, each also with the list it came from when it is a list's row."""

    def __init__(self):
        super().__init__()
        self.lists = []

    def _on_event(self, event):
        if event.detail1 != 1:
            return
        super()._on_event(event)
        parent = event.source.get_parent() if j.role_of(event.source) == "list item" else None
        self.lists.append(j.name_of(parent) if parent is not None else None)


# F10 opens the menu bar, whose first item is heard then: the focus events of what came before
# the key are all in by then.
MENU_BAR = ("menu item", "File")


def heard_while(watch, act, settled, what, sentinel=None):
    """What the bus said had the focus while `act` ran, up to the state `settled` waits for:
    (role, name, list) for each focus event, list being the name of a row's list. `sentinel`:
    keys after which the focus is heard on a known node (keys, (role, name)): every focus event
    of what came before them is in by then. By default F10 opens the menu bar, and Escape leaves
    it again for where the focus was."""
    watch.last()
    count = len(watch.heard)
    act()
    j.wait_for(settled, what)
    keys, heard_last = sentinel or ("F10", MENU_BAR)
    j.keys(keys)
    j.wait_for(lambda: heard_last in (watch.last(), *watch.heard[count:]), f"{heard_last} heard")
    end = watch.heard.index(heard_last, count)
    said = zip(watch.heard[count:end], watch.lists[count:end])
    heard = [(role, name, listed) for (role, name), listed in said]
    if sentinel is None:
        steps.leave_menus(watch)
    return heard


def expect_rows_only_in_focused_lists(heard, what):
    """A row heard taking the focus follows its own list or another of its rows: its list had the
    keyboard already."""
    for at, (role, name, listed) in enumerate(heard):
        if role != "list item":
            continue
        before = heard[at - 1] if at > 0 else None
        in_list = before is not None and (
            (before[0] == "list" and before[1] == listed)
            or (before[0] == "list item" and before[2] == listed)
        )
        j.expect(
            in_list,
            f"{what}: the row {name!r} of {listed!r} was announced as focused while its list "
            f"didn't have the keyboard; the bus said, in order: {heard}",
        )


def expect_no_row(heard, what):
    """The list's rows never take the focus: its buttons do."""
    rows = [said for said in heard if said[0] == "list item"]
    j.expect(not rows, f"{what}: rows were announced as focused: {rows}; the bus said {heard}")


def rows_of(app, list_name):
    listed = app.find("list", list_name)
    return [j.name_of(row) for row in j.children(listed) if j.is_showing(row)]


def selected_row(app, list_name):
    listed = app.find("list", list_name)
    for row in j.children(listed):
        if j.has_state(row, j.Atspi.StateType.SELECTED):
            return j.name_of(row)
    return None


def set_up(s, shared):
    app = steps.start_with_projects(
        s, [OTHER, PROJECT], [(name, f"{name.lower()} value") for name in SECRETS]
    )
    steps.select(app, steps.row(app, "API_KEY"))
    shared["app"] = app
    shared["watch"] = RowFocusWatch()


def search_filters_the_list(s, shared):
    app, watch = shared["app"], shared["watch"]
    j.keys("ctrl+f")
    app.wait_focused("text", "Search All Projects")
    heard = heard_while(
        watch,
        lambda: j.type_text("DB"),
        lambda: [n for n in rows_of(app, "Secrets") if not n.startswith("DB_URL")] == [],
        "the search to leave DB_URL alone",
    )
    expect_rows_only_in_focused_lists(heard, "typing DB in the search field")
    heard = heard_while(
        watch,
        lambda: j.keys("BackSpace", "BackSpace"),
        lambda: len(rows_of(app, "Secrets")) == len(SECRETS),
        "the cleared search to show every secret",
    )
    expect_rows_only_in_focused_lists(heard, "clearing the search field")
    app.wait_focused("text", "Search All Projects")


def a_new_secret(s, shared):
    app, watch = shared["app"], shared["watch"]
    heard = heard_while(
        watch,
        lambda: steps.add_text_secret(app, PROJECT, ADDED, "added value"),
        lambda: selected_row(app, "Secrets") == ADDED,
        f"{ADDED} to be the selected secret",
    )
    expect_rows_only_in_focused_lists(heard, "adding a secret from its sheet")


def a_new_project(s, shared):
    app, watch = shared["app"], shared["watch"]

    def create():
        j.keys("ctrl+shift+n")
        app.find("dialog", "New Project")
        app.wait_focused("text", "Name")
        j.type_text(NEW_PROJECT)
        j.keys("Return")
        app.gone("dialog", "New Project")

    heard = heard_while(
        watch,
        create,
        lambda: selected_row(app, "Sidebar") == NEW_PROJECT,
        f"the sidebar to select {NEW_PROJECT}",
    )
    expect_rows_only_in_focused_lists(heard, "creating a project")


def arrows_in_the_lists(s, shared):
    app, watch = shared["app"], shared["watch"]
    steps.select_project(app, PROJECT)
    steps.select(app, steps.row(app, "API_KEY"))
    watch.last()
    count = len(watch.heard)
    j.keys("Down")
    heard = watch.next_after(count)
    j.expect_equal(heard, ("list item", "DB_URL"), "the focus after Down in the Secrets list")
    steps.select_project(app, OTHER)
    watch.last()
    count = len(watch.heard)
    j.keys("Down")
    heard = watch.next_after(count)
    j.expect_equal(heard, ("list item", PROJECT), "the focus after Down in the Sidebar")
    steps.select_project(app, PROJECT)


def delete_from_the_editor(s, shared):
    app, watch = shared["app"], shared["watch"]
    steps.select(app, steps.row(app, "DB_URL"))
    app.press("Edit")
    app.wait_focused("text", "Name")

    def delete():
        app.press("Delete")
        question = app.find(contains="Delete DB_URL?")
        box = j.wait_for(
            lambda: next(
                (w for w in app.windows() if j.find_all(w, name=j.name_of(question))), None
            ),
            "the window asking",
        )
        app.press("Delete", within=box)

    heard = heard_while(
        watch,
        delete,
        lambda: "DB_URL" not in rows_of(app, "Secrets") and selected_row(app, "Secrets"),
        "DB_URL to go and another secret to be selected",
    )
    j.wait_for(lambda: s.names(PROJECT) == sorted(set(SECRETS + [ADDED]) - {"DB_URL"}),
               "kelto to list the secrets without DB_URL")
    expect_rows_only_in_focused_lists(heard, "deleting a secret from the editor")


def restore_from_recently_deleted(s, shared):
    app, watch = shared["app"], shared["watch"]
    steps.select(app, steps.row(app, "TOKEN"))
    steps.choose_from_menu("alt+s", ["Delete\u2026"])
    app.find(contains="Delete TOKEN?")
    j.keys("Tab")
    app.wait_focused("push button", "Delete")
    j.keys("Return")
    app.gone(contains="Delete TOKEN?")
    j.wait_for(lambda: "TOKEN" not in s.names(PROJECT), "kelto to list the secrets without TOKEN")
    steps.select_project(app, "Recently Deleted")
    listed = app.find("list", "Recently Deleted")
    entries = j.wait_for(lambda: len(j.children(listed)) == 2 and j.children(listed),
                         "two entries in Recently Deleted")
    steps.select(app, entries[0])
    restored = j.name_of(entries[0])
    app.tab_to("push button", "Restore")

    heard = heard_while(
        watch,
        lambda: j.keys("Return"),
        lambda: restored not in rows_of(app, "Recently Deleted")
        and len(rows_of(app, "Recently Deleted")) == 1,
        "the restored entry to leave Recently Deleted",
    )
    expect_rows_only_in_focused_lists(heard, "restoring with the Restore button")


def click(node, x_share=0.5):
    """A click of the mouse inside `node`, `x_share` of the way across, on its middle line."""
    box = a11y.extents(node)
    subprocess.run(
        ["xdotool", "mousemove", "--sync", str(int(box.x + box.width * x_share)),
         str(box.y + box.height // 2), "click", "1"],
        check=True,
    )


def a_click_on_a_file_change(s, shared):
    app, watch = shared["app"], shared["watch"]
    window = steps.main_window_of(app)
    app.press("Install", within=app.find(name="Get Started", within=window))
    sheet = j.wait_for(
        lambda: next(
            (d for d in j.find_all(app.root, "dialog") if j.name_of(d).startswith("Change ")),
            None,
        ),
        "the review of the shell file's change",
    )
    app.press("Add Completion", within=sheet)
    alert = app.find("alert", "kelto installed")
    app.press("OK", within=alert)
    j.wait_for(lambda: not j.is_showing(alert), "the install's alert to close")
    steps.main_window_has_keys(app)
    j.keys("ctrl+f")
    app.wait_focused("text", "Search All Projects")
    j.keys("ctrl+comma")
    settings = j.wait_for(
        lambda: next(
            (w for w in app.windows() if j.find_all(w, "radio button", "File Changes")), None
        ),
        "the Settings window",
    )
    app.act(app.find("radio button", "File Changes", within=settings))
    changes = app.find("list", "Changes to your files", within=settings)
    row = j.wait_for(lambda: (j.children(changes) or [None])[0], "a change in the list")

    def buttons_focused():
        return [j.name_of(b) for r in j.children(changes) for b in j.children(r) if j.is_focused(b)]

    # A click on the row's title: the list takes the keyboard on one of its buttons, and no row
    # is told as focused.
    heard = heard_while(
        watch,
        lambda: click(row, 0.15),
        buttons_focused,
        "a button of the clicked change to have the focus",
        sentinel=("Escape", ("text", "Search All Projects")),
    )
    expect_no_row(heard, "a click on a change in File Changes")


STEPS = [
    ("first start, two projects, three secrets", set_up),
    ("typing in the search field announces no row of the Secrets list", search_filters_the_list),
    ("a secret added from its sheet is selected unannounced", a_new_secret),
    ("a new project is selected in the Sidebar unannounced", a_new_project),
    ("Down in the Secrets list and in the Sidebar announces the next row", arrows_in_the_lists),
    ("a secret deleted from the editor: no row announced before the list has the keyboard",
     delete_from_the_editor),
    ("Restore in Recently Deleted announces no row of its list", restore_from_recently_deleted),
    ("a click on a change in File Changes announces its button, not the row",
     a_click_on_a_file_change),
]

if __name__ == "__main__":
    j.run_steps("list rows heard", STEPS)
