"""What a screen reader hears where Qt says too little or too much on its own: the Project pickers
say the chosen project as this desktop's screen reader reads a combo box's value, also after
another project is chosen with the keys, and the Import picker changed with its menu closed tells
of its new selected item; the tag suggestions are reached with Down and walked, taken and closed
with the keys, each heard as it takes the focus; and the Import sheet opens with its preview
announced as focused, and each row of it the arrows reach is heard taking the focus, alone. Keys
are real key events; the bus's focus events are what a screen reader hears."""

import journey as j
import steps

PROJECT = "webshop"
OTHER = "billing"
TAG = "production"
SECRETS = [("API_KEY", "ak 1"), ("DB_URL", "postgres://db")]


def set_up(s, shared):
    shared["app"] = steps.start_with_projects(s, [OTHER, PROJECT], SECRETS)


def a_tag_in_use(s, shared):
    steps.tag_secret(shared["app"], "DB_URL", TAG)


def heard_so_far(watch):
    watch.last()
    return len(watch.heard)


def heard_since(watch, count, wanted):
    """Whether `wanted` (role, name) was heard after the first `count`."""
    watch.last()
    return wanted in watch.heard[count:]


def heard_focus(watch, count, wanted, what):
    """Waits until the focus events after the first `count` reach `wanted` (role, name); fails when
    another node is said to have the focus first."""
    heard = watch.next_after(count)
    j.expect_equal(heard, wanted, f"the focus {what}")
    return count + 1


def tag_suggestions_by_keys(s, shared):
    app = shared["app"]
    steps.edit(app, "API_KEY")
    app.tab_to("text", "Tags")
    watch = j.FocusWatch()
    try:
        j.type_text("pro")
        suggestion = app.find("push button", TAG)
        count = heard_so_far(watch)
        j.keys("Down")
        count = heard_focus(watch, count, ("push button", TAG), "after Down in the field")
        j.expect(j.is_focused(suggestion), "the suggestion reached with Down reports no focus")
        j.keys("Up")
        count = heard_focus(watch, count, ("text", "Tags"), "after Up from the first suggestion")
        j.keys("Down")
        count = heard_focus(watch, count, ("push button", TAG), "after Down again")
        # Escape closes the suggestions, and leaves editing alone.
        j.keys("Escape")
        count = heard_focus(watch, count, ("text", "Tags"), "after Escape")
        j.wait_for(lambda: not j.is_showing(suggestion), "Escape to close the suggestions")
        j.expect(app.find_now("push button", "Done") is not None, "Escape in the tags left editing")
        # A new letter opens them again; Return takes the one with the focus.
        j.type_text("d")
        app.find("push button", TAG)
        j.keys("Down")
        count = heard_focus(watch, count, ("push button", TAG), "after Down in the field")
        j.keys("Return")
        count = heard_focus(watch, count, ("text", "Tags"), "after Return took the suggestion")
        app.find("push button", f"Remove {TAG}")
        j.expect_equal(j.text_of(app.focused()), "", "the field after the suggestion was taken")
    finally:
        watch.close()
    app.press("Done")
    app.gone("push button", "Done")


def editor_picker_says_the_project(s, shared):
    app = shared["app"]
    steps.select(app, steps.row(app, "API_KEY"))
    picker = app.tab_to("combo box", "Project")
    j.expect_equal(j.combo_box_value(picker), PROJECT, "the Project picker's value")
    # Chosen with the keys from its menu, the secret moves, and its picker says where it is: a
    # typed letter opens the menu on the first project it starts, Return chooses it.
    watch = j.FocusWatch()
    try:
        count = heard_so_far(watch)
        j.type_text(OTHER[0])
        # The menu opens on the project shown, then marks the one typed.
        j.wait_for(
            lambda: heard_since(watch, count, ("list item", OTHER)),
            f"the focus on {OTHER} in the open menu",
        )
        j.keys("Return")
    finally:
        watch.close()
    j.wait_for(lambda: s.names(OTHER) == ["API_KEY"], f"kelto to list API_KEY in {OTHER}")
    steps.select_project(app, OTHER)
    steps.select(app, steps.row(app, "API_KEY"))
    picker = app.tab_to("combo box", "Project")
    j.wait_for(lambda: j.combo_box_value(picker) == OTHER, f"the picker to say {OTHER}")


def import_announces_its_preview_and_each_row(s, shared):
    app = shared["app"]
    source = s.write("app/.env", "NEW_ONE=1\nNEW_TWO=2\nNEW_THREE=3\n")
    watch = j.FocusWatch()
    try:
        tool = s.kelto("import", PROJECT, source)
        j.expect(tool.returncode == 0, f"kelto import ended with {tool.returncode}: {tool.stderr}")
        sheet = app.find("dialog", "Import .env")
        app.find(contains="Will add (3)", within=sheet)
        preview = ("list", "Preview")

        j.wait_for(lambda: heard_since(watch, 0, preview), "the focus on the preview")
        # The keyboard starts on the preview's first row, its header; the arrows read through the
        # preview, each row they reach taking the focus; Shift+Tab then goes to the project
        # picker, the first thing heard after them.
        header = ("list item", "Will add (3)")
        rows = [("list item", "NEW_ONE"), ("list item", "NEW_TWO")]
        j.keys("Down", "Down")
        j.keys("shift+Tab")
        picker = ("combo box", "Into project")
        j.wait_for(lambda: heard_since(watch, 0, picker), "the focus on the project picker")
        heard = watch.heard[: watch.heard.index(picker)]
        moved = heard.index(rows[0]) if rows[0] in heard else len(heard)
        j.expect(
            all(said in (preview, header) for said in heard[:moved]) and heard[moved:] == rows,
            f"as the Import sheet opened and the arrows read its preview, the bus said these had "
            f"the focus: {heard}",
        )
    finally:
        watch.close()
    shared["sheet"] = sheet


def import_picker_says_the_project(s, shared):
    app = shared["app"]
    sheet = shared["sheet"]
    picker = app.find("combo box", "Into project", within=sheet)
    j.expect(j.is_focused(picker), "the Into project picker has no focus")
    before = j.combo_box_value(picker)
    j.expect_equal(before, PROJECT, "the Into project picker's value")
    menu = j.children(picker)[0]
    items = [j.name_of(item) for item in j.children(menu)]
    j.expect(before in items, f"{before!r} is not among the picker's items {items}")
    selected = [j.name_of(item) for item in j.selected_children(picker)]
    j.expect_equal(selected, [before], "the Into project picker's selected item")
    # Down chooses the next project at once (Up the one before, from the last), and the bus tells
    # of the picker's new selection, its one selected item.
    at = items.index(before)
    key, expected = ("Down", items[at + 1]) if at + 1 < len(items) else ("Up", items[at - 1])
    watch = j.SelectionWatch()
    try:
        j.keys(key)
        j.wait_for(lambda: j.combo_box_value(picker) == expected, f"the picker to say {expected!r}")
        told = ("combo box", "Into project")
        j.wait_for(lambda: told in (watch.last(), *watch.heard), "the picker's selection-changed")
    finally:
        watch.close()
    selected = [j.name_of(item) for item in j.selected_children(picker)]
    j.expect_equal(selected, [expected], f"the picker's selected item after {key}")
    app.press("Cancel", within=sheet)
    app.gone("dialog", "Import .env")


STEPS = [
    ("first start, two projects, two secrets", set_up),
    (f"a secret tagged {TAG}", a_tag_in_use),
    ("the tag suggestions: Down, Up, Escape, Return, each heard", tag_suggestions_by_keys),
    ("the editor's Project picker says its project, also after a move by keys",
     editor_picker_says_the_project),
    ("the Import sheet announces its preview as focused, then each row the arrows reach",
     import_announces_its_preview_and_each_row),
    ("the Import sheet's project picker says its project, also after Down",
     import_picker_says_the_project),
]

if __name__ == "__main__":
    j.run_steps("screen reader hears", STEPS)
