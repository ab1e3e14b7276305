"""Every copy is announced to a screen reader with "Copied": a name with Ctrl+C on its row and
with Secrets > Copy Name, two names at once, and a value after the owner's password; each notice
is withdrawn again. Each copy is on the desktop's clipboard, and the copied value leaves it a
minute later."""

import journey as j
import steps

PROJECT = "announced"
FIRST, SECOND = "API_KEY", "DB_URL"
VALUE = "ak_live 123"


def set_up(s, shared):
    app = steps.first_start(s)
    steps.create_project(app, PROJECT)
    steps.add_text_secret(app, PROJECT, FIRST, VALUE)
    steps.add_text_secret(app, PROJECT, SECOND, "postgres://db/x")
    shared["app"] = app
    shared["heard"] = j.AnnouncementWatch()


def expect_announced_copy(shared, copy, clipboard, what):
    """Runs `copy`; the clipboard then holds `clipboard`, and "Copied" is announced, then
    withdrawn: a notice left showing would be read again wherever a screen reader meets it."""
    heard = shared["heard"]
    heard.last()
    count = len(heard.heard)
    copy()
    j.wait_for(
        lambda: j.clipboard_text() == clipboard, f"{what} to put {clipboard!r} on the clipboard"
    )
    j.expect_equal(heard.next_after(count), "Copied", f"what {what} announced")
    heard.expect_withdrawn(count)


def ctrl_c_on_a_row(s, shared):
    app = shared["app"]
    steps.main_window_has_keys(app)
    steps.select(app, steps.row(app, FIRST))
    expect_announced_copy(shared, lambda: j.keys("ctrl+c"), FIRST, "Ctrl+C on a row")


def copy_name_from_the_menu(s, shared):
    app = shared["app"]
    steps.select(app, steps.row(app, SECOND))
    expect_announced_copy(
        shared,
        lambda: steps.choose_from_menu("alt+s", ["Copy Name"]),
        SECOND,
        "Secrets > Copy Name",
    )


def two_names(s, shared):
    app = shared["app"]
    steps.select(app, steps.row(app, SECOND))
    j.keys("shift+Up")
    first = steps.row(app, FIRST)
    j.wait_for(lambda: j.has_state(first, j.Atspi.StateType.SELECTED), "both rows selected")
    expect_announced_copy(
        shared, lambda: j.keys("ctrl+c"), f"{FIRST}\n{SECOND}", "Ctrl+C on two rows"
    )


def a_value(s, shared):
    app = shared["app"]
    # An arrow key alone leaves one row selected.
    j.keys("Down")
    first = steps.row(app, FIRST)
    j.wait_for(lambda: not j.has_state(first, j.Atspi.StateType.SELECTED), "one row selected")
    steps.select(app, first)

    def copy():
        j.keys("ctrl+shift+c")
        steps.authenticate(app, j.PASSWORD, confirm="Return")

    expect_announced_copy(shared, copy, VALUE, "Ctrl+Shift+C with the password")


def the_value_leaves_the_clipboard(s, shared):
    shared["heard"].close()
    j.wait_for(
        lambda: j.clipboard_text() in (None, ""),
        "the copied value to leave the clipboard",
        timeout=60 + j.DEADLINE,
        interval=1,
    )


STEPS = [
    ("first start, a project with two secrets", set_up),
    ('Ctrl+C on a row copies its name and announces "Copied"', ctrl_c_on_a_row),
    ('Secrets > Copy Name copies the name and announces "Copied"', copy_name_from_the_menu),
    ('Ctrl+C on two rows copies both names and announces "Copied"', two_names),
    ('Ctrl+Shift+C with the password copies the value and announces "Copied"', a_value),
    ("the copied value leaves the clipboard a minute later", the_value_leaves_the_clipboard),
]

if __name__ == "__main__":
    j.run_steps("copies announced", STEPS)
