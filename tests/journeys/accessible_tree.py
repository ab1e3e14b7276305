"""The accessible tree of the first states, as a screen reader meets them: the Welcome page, the
empty main window, a project with a secret, the secret's pane while viewing, editing and
replacing its value, New Secret as text and as a file, search with results and with none, and
the open Sort By and row menus. Every state must offer a name for each control the keyboard
reaches and each row, a label's own text as its name, a name for each image, and nothing hidden
as showing. Text set and rows selected through the accessibility interface count as typing and
clicking: kelto and the window show them."""

import accessibility as a11y
import journey as j
import steps

PROJECT = "webshop"
NAME = "API_KEY"
VALUE = "sk-live-4f9a"
# The name the secret gets through the accessibility interface.
RENAMED = "BILLING_KEY"

def welcome(s, shared):
    app = s.start_app()
    shared["app"] = app
    app.find("label", contains="Welcome to Orrindel")
    a11y.expect_no_gaps(app, "Welcome")
    setup = a11y.window_of(app, app.find("push button", "Skip Setup"))
    j.expect_equal(j.role_of(setup), "frame", "the setup window's role")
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
    a11y.expect_no_gaps(app, "the empty main window")
    edit = app.find("push button", "Edit")
    j.expect(not j.is_enabled(edit), "the placeholder's Edit is enabled")


def the_main_window_is_a_frame(s, shared):
    app = shared["app"]
    main = steps.main_window_of(app)
    # A frame is what a screen reader names as it becomes active.
    j.expect_equal(j.role_of(main), "frame", "the main window's role")
    j.expect_equal(j.name_of(main), "Orrindel", "the main window's name")
    j.wait_for(lambda: j.has_state(main, j.Atspi.StateType.ACTIVE), "the main window active")


def a_project_with_a_secret(s, shared):
    app = shared["app"]
    steps.create_project(app, PROJECT)
    steps.add_text_secret(app, PROJECT, NAME, VALUE)
    app.find("label", "1 secret")
    a11y.expect_no_gaps(app, "a project with a secret")


def the_secret_viewed_edited_and_replaced(s, shared):
    app = shared["app"]
    a11y.choose(app, steps.row(app, NAME))
    app.find("label", "Hidden value")
    # The Project picker says what it chooses; its value is the project.
    app.find("combo box", "Project")
    a11y.expect_no_gaps(app, "a secret shown")
    a11y.expect_no_child_past_the_end(app, steps.main_window_of(app), "a secret shown")
    app.press("Edit")
    app.find("text", "Name")
    a11y.expect_no_gaps(app, "editing a secret")
    app.press("Replace")
    field = app.find("text", "New value")
    j.wait_for(lambda: j.is_focused(field), "the focus on the new value")
    app.find("label", contains="Done keeps the current value")
    a11y.expect_no_gaps(app, "replacing a value")
    app.press("Cancel")
    app.find("push button", "Edit")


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
    window = a11y.window_of(app, sheet)
    app.find("text", "Value", within=sheet)
    a11y.expect_no_gaps(app, "New Secret, text", window)
    app.act(app.find(name="File", within=sheet))
    j.wait_for(lambda: app.find_now("text", "Value", within=sheet) is None, "the file form")
    app.find(contains="Choose", within=sheet)
    a11y.expect_no_gaps(app, "New Secret, file", window)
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
    a11y.expect_no_gaps(app, "search with a result", window)
    app.set_text(search, "NOTHING_LIKE_IT")
    app.find("label", "0 secrets", within=window)
    a11y.expect_no_gaps(app, "search without results", window)
    app.set_text(search, "")
    app.find("label", PROJECT, within=window)


def the_sort_menu_while_open(s, shared):
    """The list's Sort By menu is in the tree while it is open, and gone once it closes."""
    app = shared["app"]
    window = steps.main_window_of(app)
    button = app.find(name="Sort By", within=window)
    j.expect(
        app.find_now("menu item", "Name", within=button) is None, "a closed menu in the tree"
    )
    app.act(button)
    menu = app.find("popup menu", "Sort By", within=button)
    app.find(name="Name", within=menu)
    a11y.expect_no_gaps(app, "the open Sort By menu", window)
    j.keys("Escape")
    j.wait_for(lambda: not j.children(button), "the Sort By menu to close")


def the_row_menu_while_open(s, shared):
    """A row's menu, opened with the Menu key, is in the tree while it is open, inside the list
    it belongs to, and gone once it closes."""
    app = shared["app"]
    window = steps.main_window_of(app)
    secrets = app.find("list", "Secrets", within=window)
    steps.select(app, steps.row(app, RENAMED, within=secrets))
    j.keys("Menu")
    menu = app.find("popup menu", within=secrets)
    app.find("menu item", "Copy Name", within=menu)
    a11y.expect_no_gaps(app, "the open row menu", window)
    j.keys("Escape")
    j.wait_for(
        lambda: app.find_now("popup menu", within=secrets) is None, "the row's menu to close"
    )


def selected_through_the_accessibility_interface(s, shared):
    """The sidebar and the list show the row assistive software selected."""
    app = shared["app"]
    window = steps.main_window_of(app)
    sidebar = app.find("list", "Sidebar", within=window)
    a11y.select_through_list(app, sidebar, app.find("list item", "shared", within=sidebar))
    app.find("label", "shared", within=window)
    app.find(contains="No Secrets", within=window)
    project = app.find("list item", PROJECT, within=sidebar)
    app.act(project)
    j.wait_for(lambda: a11y.selected_rows(sidebar) == [project], f"{PROJECT} selected")
    app.find("label", PROJECT, within=window)
    steps.row(app, RENAMED)


j.run_steps(
    "The first states offer a full accessible tree",
    [
        ("Welcome names its controls and hides its step", welcome),
        ("the empty main window", empty_main_window),
        ("the main window is a frame with its title", the_main_window_is_a_frame),
        ("a project with a secret", a_project_with_a_secret),
        ("the secret viewed, edited and replaced", the_secret_viewed_edited_and_replaced),
        ("a name set through AT-SPI is the name kelto lists", renamed_through_the_accessibility_interface),
        ("New Secret as text and as a file", new_secret_as_text_and_as_file),
        ("search with results and with none", search_with_results_and_with_none),
        ("the Sort By menu is in the tree while it is open", the_sort_menu_while_open),
        ("a row's menu is in the tree while it is open", the_row_menu_while_open),
        ("a row selected through AT-SPI is the one shown", selected_through_the_accessibility_interface),
    ],
)
