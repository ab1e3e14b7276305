"""Changing secrets in the window: replace a value, rename, delete with confirmation, Undo from
the banner, delete again and restore from Recently Deleted, move to another project from the
row's menu; kelto checks every step."""

import journey as j
import steps

HOME = "alpha"
OTHER = "beta"


def set_up(s, shared):
    shared["app"] = steps.start_with_projects(s, [OTHER, HOME], [("TOKEN", "v1")])


def replace_value(s, shared):
    app = shared["app"]
    steps.edit(app, "TOKEN")
    app.press("Replace")
    app.fill("New value", "v2 replaced")
    app.press("Done")
    j.wait_for(lambda: s.value(HOME, "TOKEN") == "v2 replaced", "kelto to read the new value")


def rename(s, shared):
    app = shared["app"]
    steps.edit(app, "TOKEN")
    app.fill("Name", "RENAMED_TOKEN", role="text")
    app.press("Done")
    j.wait_for(lambda: s.names(HOME) == ["RENAMED_TOKEN"], "kelto to list the new name")
    j.expect_equal(s.value(HOME, "RENAMED_TOKEN"), "v2 replaced", "the renamed value")
    steps.row(app, "RENAMED_TOKEN")


def delete_and_undo(s, shared):
    app = shared["app"]
    steps.delete_from_editor(app, "RENAMED_TOKEN")
    j.wait_for(lambda: s.names(HOME) == [], "kelto to list nothing after the delete")
    banner = app.find(name="Undo deletion")
    app.press("Undo", within=banner)
    j.wait_for(lambda: s.names(HOME) == ["RENAMED_TOKEN"], "kelto to list it again after Undo")
    j.expect_equal(s.value(HOME, "RENAMED_TOKEN"), "v2 replaced", "the value after Undo")


def delete_and_restore(s, shared):
    app = shared["app"]
    steps.delete_from_editor(app, "RENAMED_TOKEN")
    j.wait_for(lambda: s.names(HOME) == [], "kelto to list nothing after the delete")
    steps.select_project(app, "Recently Deleted")
    entry = app.find("list item", contains="RENAMED_TOKEN")
    steps.select(app, entry)
    app.press("Restore")
    j.wait_for(lambda: s.names(HOME) == ["RENAMED_TOKEN"], "kelto to list it after Restore")
    j.expect_equal(s.value(HOME, "RENAMED_TOKEN"), "v2 replaced", "the restored value")


def move_from_row_menu(s, shared):
    app = shared["app"]
    steps.select_project(app, HOME)
    steps.choose_from_row_menu(app, "RENAMED_TOKEN", ["Move to", OTHER])
    j.wait_for(lambda: s.names(OTHER) == ["RENAMED_TOKEN"], f"kelto to list it in {OTHER}")
    j.expect_equal(s.names(HOME), [], f"what kelto lists in {HOME}")
    j.expect_equal(s.value(OTHER, "RENAMED_TOKEN"), "v2 replaced", "the moved value")


STEPS = [
    ("first start, two projects, one secret", set_up),
    ("Edit, Replace, Done stores the new value", replace_value),
    ("Edit, a new name, Done renames", rename),
    ("Delete asks; Undo in the banner brings it back", delete_and_undo),
    ("Delete again; Restore in Recently Deleted brings it back", delete_and_restore),
    ("the row's menu moves it to another project", move_from_row_menu),
]

if __name__ == "__main__":
    j.run_steps("edit secrets", STEPS)
