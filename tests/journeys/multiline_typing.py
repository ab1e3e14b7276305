"""Notes and values typed as users type them, with real keys, into the fields that wrap and grow
with their text: New Secret's Value and Note, the editor's Value (in place) and Note, and its New
value. Each field gets every text of a table, from one word to several hundred characters, with
and without a word longer than a line, with line breaks typed with Return or Shift+Return. After
the last key of each, the application is quiet within a couple of seconds, answers on the
accessibility bus, and the field holds what was typed; Add or Done saves it: kelto reads each
value, and the notes show again in the editor once the application is started anew on the same
keyring (kelto doesn't list notes).

The journeys run on a screen of their size (in their file name) with the main window as a user
has it there: the size it opens at, or maximised."""

import journey as j
import maximise
import steps
import text_fields
import typist

PROJECT = "typed"

# A word longer than any line: a JSON web token.
TOKEN = (
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiJkZXBsb3ktYm90Iiwic2NvcGUiOiJyZWFkOnBhY2th"
    "Z2VzIiwiaWF0IjoxNzAwMDAwMDAwfQ.Qm9ndXNTaWduYXR1cmVGb3JUZXN0aW5nT25seQ"
)
HOOK = (
    "https://hooks.example.com/services/T024BE7LD/B01S4H6J2AB/"
    "Xk9mQ2vR7tY4pL8nW3zC6hF1jD5sG0aE2uI9oP7lK4bN8"
)
CALLBACK = (
    "https://auth.example.com/oauth2/callback/github/"
    "0c1d2e3f4a5b6c7d8e9f0a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6e7f8a9b0c1d2e3f"
)

# (what the text is, the text with "\n" for each line break, the key that types a line break).
TEXTS = [
    ("one word", "staging", "Return"),
    (
        "a sentence",
        "Made on the billing dashboard for staging; ask Dana before rotating it.",
        "Return",
    ),
    (
        "an ordinary note",
        "kilo, mike charlie 42 delta. sierra quebec, bravo november-charlie, charlie 42 november "
        "sierra hotel 42 bravo 42 sierra-bravo, bravo 42 echo. november, romeo sierra. romeo, "
        "delta 42 sierra, lima romeo",
        "Return",
    ),
    ("a word longer than a line, alone", TOKEN, "Return"),
    (
        "a word longer than a line, in sentences",
        f"Alerts go to {HOOK} (the #ops-alerts channel). Rotate it with the engineer on call and "
        "update the runbook afterwards.",
        "Return",
    ),
    (
        "paragraphs, Return between them",
        "Production database of the shop. Owned by the platform team; page them before any "
        "change.\n\nRotated every 90 days by the deploy pipeline. The previous password stays "
        "valid for a day, so a failed deploy can roll back without a new one.\n\nIf the "
        "connection is refused, check that the bastion's address is on the allow list and that "
        "the VPN is up, then try again from a fresh terminal.",
        "Return",
    ),
    (
        "lines and a long word, Shift+Return between them",
        "Client id: 7f3c9a1e-4b2d-4e8f-9c6a-1d2e3f4a5b6c\nScopes: read:packages write:packages "
        f"delete:packages\nCallback: {CALLBACK}\n\nAsk Sam for the second factor before "
        "changing the callback.",
        "shift+Return",
    ),
]
# The secret that holds each text's outcome.
NAMES = [
    "ONE_WORD",
    "SENTENCE",
    "ORDINARY",
    "LONG_WORD",
    "LONG_WORD_IN_SENTENCES",
    "PARAGRAPHS",
    "LINES",
]


def text(index):
    """The text at `index` of the table, round it."""
    return TEXTS[index % len(TEXTS)]


# How the main window stands on the screen.
OPENED = "at the size it opens at"
MAXIMISED = "maximised"


def start(s, shared, window, secrets=()):
    """The application on an empty keyring with the project (and `secrets`, each with a value
    and no note), its main window as a user has it on this screen."""
    app = steps.start_with_projects(s, [PROJECT], list(secrets))
    shared["app"] = app
    room = j.screen_room()
    if window == MAXIMISED:
        maximise.maximise("Orrindel")
    print(f"     the main window: {j.frame_on_display('Orrindel')} on {room}", flush=True)
    text_fields.expect_known(app, "the main window")


def type_into(app, name, index, what, within=None, over=False):
    """Types the table's text at `index` into the field `name`, over all it held when `over`, as a
    user selects it all and types; returns the text as the field should hold it."""
    title, typed, line_break = text(index)
    field = typist.click_into(app, "text", name, within)
    if over:
        j.keys("ctrl+a")
    typist.type_text(typed, line_break)
    what = f"{what}, {title} ({len(typed)} characters)"
    typist.after_last_key(app, field, typed, what)
    typist.expect_no_sideways_scrolling(field, what)
    return typed


def expect_value(s, name, value):
    try:
        j.wait_for(lambda: s.value(PROJECT, name) == value, f"kelto to read {name}'s new value")
    except j.JourneyFailure:
        raise j.JourneyFailure(
            f"kelto reads {name} as {s.value(PROJECT, name)!r}, not {value!r}"
        ) from None


# ---------------------------------------------------------------------------------------------
# New Secret


def add_one(s, shared, index):
    app = shared["app"]
    name = NAMES[index]
    steps.main_window_has_keys(app)
    j.keys("ctrl+n")
    sheet = app.find("dialog", "New Secret")
    if index == 0:
        text_fields.expect_known(app, "New Secret")
    name_field = app.wait_focused("text", "Name")
    # Typed in lower case: the field writes names in capitals.
    typist.type_text(name.lower())
    typist.after_last_key(app, name_field, name, f"New Secret's Name, {name}")
    value = type_into(app, "Value", index, "New Secret's Value", within=sheet)
    note = type_into(app, "Note", index + 1, "New Secret's Note", within=sheet)
    typist.click(app.find("push button", "Add", within=sheet))
    j.wait_for(lambda: not j.is_showing(sheet), "Add to close New Secret")
    # The pane shows the new secret, its note in full.
    typist.wait_quiet(app, f"{name} added")
    expect_value(s, name, value)
    shared.setdefault("notes", {})[name] = note


def new_secret_steps(window):
    steps_list = [
        (
            f"an empty keyring, the project {PROJECT}, the main window {window}",
            lambda s, shared: start(s, shared, window),
        )
    ]
    for index, (title, typed, _) in enumerate(TEXTS):
        steps_list.append(
            (
                f"New Secret {NAMES[index]}: the value is {title}, the note "
                f"{text(index + 1)[0]}; Add saves both",
                lambda s, shared, index=index: add_one(s, shared, index),
            )
        )
    steps_list.append(("the notes show again after a new start", notes_after_a_new_start))
    return steps_list


# ---------------------------------------------------------------------------------------------
# The editor


def open_editor(app, name):
    typist.click(steps.row(app, name))
    typist.click(app.find("push button", "Edit"))
    return app.find("push button", "Done")


def answer_password_prompt(app):
    """Types the owner's password into the prompt the value gate shows, and confirms it."""
    prompt = steps.password_prompt(app)
    text_fields.expect_known(app, "the password prompt")
    field = typist.click_into(app, "password text", "Password", within=prompt)
    typist.type_text(j.PASSWORD)
    typist.after_last_key(app, field, j.PASSWORD, "the password prompt's Password")
    typist.click(app.find("push button", "OK", within=prompt))
    j.wait_for(lambda: not j.is_showing(prompt), "the password prompt to close")


def reveal_in_place(app):
    """Reveals the value in the editor, answering the password prompt when the value gate asks,
    and waits for its in-place editor."""
    window = steps.main_window_of(app)
    typist.click(app.find("push button", "Reveal", within=window))

    def editor_or_prompt():
        for node in j.find_all(window, "text", "Value"):
            if j.has_state(node, j.Atspi.StateType.EDITABLE):
                return node
        return app.find_now("dialog", contains="Orrindel is trying to ")

    shown = j.wait_for(editor_or_prompt, "the value in place, or the password prompt")
    if j.role_of(shown) == "dialog":
        answer_password_prompt(app)
        j.wait_for(editor_or_prompt, "the value in place")


def edit_in_place(s, shared, index):
    app = shared["app"]
    name = NAMES[index]
    done = open_editor(app, name)
    if index == 0:
        text_fields.expect_known(app, "the editor")
    reveal_in_place(app)
    if index == 0:
        text_fields.expect_known(app, "the editor with the value in place")
    window = steps.main_window_of(app)
    value = type_into(app, "Value", index, "the editor's Value", within=window, over=True)
    note = type_into(app, "Note", index + 1, "the editor's Note", within=window)
    typist.click(done)
    app.gone("push button", "Done")
    # The pane shows the saved secret, its value still revealed and its note in full.
    typist.wait_quiet(app, f"{name} saved")
    expect_value(s, name, value)
    shared.setdefault("notes", {})[name] = note


def replace(s, shared, index):
    app = shared["app"]
    name = NAMES[index]
    done = open_editor(app, name)
    typist.click(app.find("push button", "Replace"))
    window = steps.main_window_of(app)
    app.wait_focused("text", "New value")
    if index == 0:
        text_fields.expect_known(app, "the editor replacing the value")
    value = type_into(app, "New value", index, "the editor's New value", within=window)
    typist.click(done)
    app.gone("push button", "Done")
    # The pane shows the saved secret, its value still revealed and its note in full.
    typist.wait_quiet(app, f"{name} saved")
    expect_value(s, name, value)


def with_secrets(window):
    """The first step of the editor's journeys: a secret for each text, valued "v0"."""
    secrets = [(name, "v0") for name in NAMES]
    return (
        f"an empty keyring, {len(secrets)} secrets in {PROJECT}, the main window {window}",
        lambda s, shared: start(s, shared, window, secrets),
    )


def editor_steps(window):
    steps_list = [with_secrets(window)]
    for index, (title, _, _) in enumerate(TEXTS):
        steps_list.append(
            (
                f"Edit {NAMES[index]}: the value in place is {title}, the note "
                f"{text(index + 1)[0]}; Done saves both",
                lambda s, shared, index=index: edit_in_place(s, shared, index),
            )
        )
    steps_list.append(("the notes show again after a new start", notes_after_a_new_start))
    return steps_list


def new_value_steps(window):
    steps_list = [with_secrets(window)]
    for index, (title, _, _) in enumerate(TEXTS):
        steps_list.append(
            (
                f"Edit {NAMES[index]}, Replace: the new value is {title}; Done saves it",
                lambda s, shared, index=index: replace(s, shared, index),
            )
        )
    return steps_list


# ---------------------------------------------------------------------------------------------
# Reading the notes back


def shown_note(app):
    """The note the secret's pane shows (not editing): the text beside its "Note" caption."""
    window = steps.main_window_of(app)
    for caption in j.find_all(window, "label", "Note"):
        beside = [
            node
            for node in j.children(caption.get_parent())
            if j.role_of(node) == "label" and node.path != caption.path and j.is_showing(node)
        ]
        if len(beside) == 1:
            return j.name_of(beside[0])
    return None


def notes_after_a_new_start(s, shared):
    steps.quit_with_keys(shared["app"])
    app = s.start_app()
    shared["app"] = app
    steps.main_window(app)
    steps.select_project(app, PROJECT)
    for name, note in shared["notes"].items():
        typist.click(steps.row(app, name))
        try:
            j.wait_for(lambda: shown_note(app) == note, f"{name}'s note")
        except j.JourneyFailure:
            raise j.JourneyFailure(
                f"{name}'s pane shows the note {shown_note(app)!r}, not {note!r}"
            ) from None
        typist.wait_quiet(app, f"{name}'s note shown")
