"""A program on the accessibility bus does only what the user could do at that moment. Behind the
"Delete DB_URL?" alert, Add Secret can't be pressed and the Secrets list takes neither a row nor
the focus: each request is refused at once, the alert stays, and the list and the pane stay on
DB_URL; the alert's own Cancel is pressed as the user would. Buttons that don't show can't be
pressed either: the hidden "Open Settings" opens no Settings and the hidden "Replace File" no file
dialog. Whether a refused press would have acted is told once a press made after it has acted:
Qt's buttons act a moment after their press, in the order pressed."""

import bus_calls as bus
import journey as j
import steps

PROJECT = "webshop"
FIRST = "API_KEY"
DELETED = "DB_URL"
FILE_NAME = "CERT"
FILE_BYTES = b"-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"
# A generous deadline for one answer on a loaded machine: a healthy application answers in
# milliseconds, a frozen one never.
ANSWER_WITHIN = 10


def calls_of(shared):
    """Requests over a bus connection of the journey's own, as any program may send them."""
    if "bus" not in shared:
        app = shared["app"]
        name = app.root.app.bus_name if app.root.app is not None else None
        j.expect(name, "the application's name on the accessibility bus is unknown")
        shared["bus"] = bus.Bus(name, ANSWER_WITHIN)
    return shared["bus"]


def expect_refused(shared, node, interface, member, signature="", arguments=(), why=""):
    outcome, values = calls_of(shared).call(node.path, interface, member, signature, arguments)
    j.expect_equal(
        (outcome, values),
        ("error", bus.ACCESS_DENIED),
        f"the answer to {member}{tuple(arguments)!r} on {j.name_of(node)!r} {why}",
    )


def secrets_list(app):
    return app.find("list", "Secrets", within=steps.main_window_of(app))


def selected_names(listed):
    return [j.name_of(row) for row in j.children(listed) if j.has_state(row, steps.SELECTED)]


def pane_shows(app, name):
    """The secret's pane shows `name` as its title, and no other secret's."""
    window = steps.main_window_of(app)
    titles = [j.name_of(label) for label in j.find_all(window, "label")]
    return name in titles and not ({FIRST, DELETED, FILE_NAME} - {name}) & set(titles)


def the_secrets(s, shared):
    app = steps.first_start(s)
    shared["app"] = app
    steps.create_project(app, PROJECT)
    for name in (FIRST, DELETED):
        steps.add_text_secret(app, PROJECT, name, f"value of {name}")
    steps.add_file_secret(s, app, FILE_NAME, FILE_BYTES)
    j.wait_for(
        lambda: sorted(s.names(PROJECT) or []) == sorted([FIRST, DELETED, FILE_NAME]),
        "kelto to list the three secrets",
    )


def behind_the_delete_alert(s, shared):
    app = shared["app"]
    listed = secrets_list(app)
    steps.select(app, steps.row(app, DELETED, within=listed))
    j.wait_for(lambda: pane_shows(app, DELETED), f"the pane to show {DELETED}")
    j.keys("Delete")
    question = app.find(contains=f"Delete {DELETED}?")
    alert = j.wait_for(
        lambda: next((w for w in app.windows() if j.find_all(w, name=j.name_of(question))), None),
        "the window asking",
    )
    window = steps.main_window_of(app)
    add = app.find("push button", "Add Secret", within=window)
    first = steps.row(app, FIRST, within=listed)
    why = f"behind the {DELETED} alert"
    expect_refused(shared, add, bus.ACTION, "DoAction", "i", (0,), why)
    for member, arguments in (
        ("AddRowSelection", (first.get_index_in_parent(),)),
        ("RemoveRowSelection", (steps.row(app, DELETED, within=listed).get_index_in_parent(),)),
    ):
        expect_refused(shared, listed, bus.TABLE, member, "i", arguments, why)
    expect_refused(shared, listed, bus.COMPONENT, "GrabFocus", why=why)
    expect_refused(shared, first, bus.ACTION, "DoAction", "i", (0,), why)
    j.expect_equal(selected_names(listed), [DELETED], "the rows selected behind the alert")
    j.expect(pane_shows(app, DELETED), f"the pane no longer shows {DELETED} alone")
    j.expect(j.is_showing(alert), "the alert closed")

    # The alert's own button is the user's to press. Once its press has acted, so would have the
    # press of Add Secret before it.
    app.press("Cancel", within=alert)
    j.wait_for(lambda: not j.is_showing(alert), "the alert to close")
    j.expect(app.find_now("dialog", "New Secret") is None, "New Secret opened behind the alert")
    j.expect_equal(selected_names(listed), [DELETED], "the rows selected after the alert")
    j.expect(pane_shows(app, DELETED), f"the pane no longer shows {DELETED} alone")
    j.expect(DELETED in (s.names(PROJECT) or []), f"{DELETED} was deleted")


def hidden_buttons(s, shared):
    app = shared["app"]
    window = steps.main_window_of(app)
    steps.select(app, steps.row(app, FILE_NAME, within=secrets_list(app)))
    j.wait_for(lambda: pane_shows(app, FILE_NAME), f"the pane to show {FILE_NAME}")
    for name in ("Open Settings", "Replace File"):
        buttons = j.find_all(window, "push button", name, showing=False)
        hidden = [button for button in buttons if not j.is_showing(button)]
        j.expect(hidden, f"no hidden {name!r} button on the bus")
        for button in hidden:
            expect_refused(shared, button, bus.ACTION, "DoAction", "i", (0,), "while hidden")
            expect_refused(shared, button, bus.COMPONENT, "GrabFocus", why="while hidden")
    # Edit is pressed after them; once it has acted, so would have the hidden buttons.
    app.press("Edit", within=window)
    app.find("push button", "Done", within=window)
    j.expect(
        not [d for d in j.find_all(app.root, "dialog") if steps.file_dialog_field(d)],
        "a file dialog opened",
    )
    j.expect(
        not any(j.find_all(w, "radio button", "Backups") for w in app.windows()),
        "Settings opened",
    )
    app.press("Cancel", within=window)
    app.gone("push button", "Done")
    steps.quit_with_keys(app)


j.run_steps(
    "A program on the accessibility bus does only what the user could do at that moment",
    [
        ("a project with two text secrets and a file secret", the_secrets),
        (
            f"behind the {DELETED} alert nothing is pressed, selected or focused",
            behind_the_delete_alert,
        ),
        ("hidden buttons can't be pressed", hidden_buttons),
    ],
)
