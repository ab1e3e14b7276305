"""`kelto export <project> <path>`: the application shows the export, Export asks for the
password; a wrong password writes nothing and says so, Cancel writes nothing, and the right
password confirmed with Return writes the file (mode 0600, the values)."""

import os

import journey as j
import steps

PROJECT = "payments"
SECRETS = [("API_KEY", "ak_123 456"), ("DB_URL", "postgres://u:p@db/x")]


def set_up(s, shared):
    app = steps.first_start(s)
    steps.create_project(app, PROJECT)
    for name, value in SECRETS:
        steps.add_text_secret(app, PROJECT, name, value)
    shared["app"] = app
    shared["target"] = s.path("project", ".env")
    os.makedirs(os.path.dirname(shared["target"]))


def open_export(s, shared):
    app = shared["app"]
    done = s.kelto("export", PROJECT, shared["target"])
    j.expect(done.returncode == 0, f"kelto export ended with {done.returncode}: {done.stderr}")
    sheet = app.find("dialog", "Export project to .env")
    steps.expect_centred_over("Export project to .env", "Orrindel")
    app.press("Export", within=sheet)
    return sheet


def wrong_password_writes_nothing(s, shared):
    app = shared["app"]
    open_export(s, shared)
    dialog = steps.authenticate(app, "not-the-password", confirm="OK")
    app.find(contains="Incorrect password. Try again.", within=dialog)
    j.expect(not os.path.exists(shared["target"]), "a wrong password wrote the file")


def cancel_writes_nothing(s, shared):
    app = shared["app"]
    dialog = steps.password_prompt(app)
    app.press("Cancel", within=dialog)
    j.wait_for(lambda: not j.is_showing(dialog), "the password prompt to close")
    # The export sheet may stay for another try; Cancel there too.
    sheet = app.find_now("dialog", "Export project to .env")
    if sheet is not None:
        app.press("Cancel", within=sheet)
        app.gone("dialog", "Export project to .env")
    j.expect(not os.path.exists(shared["target"]), "Cancel wrote the file")


def right_password_with_return_writes(s, shared):
    app = shared["app"]
    open_export(s, shared)
    steps.authenticate(app, j.PASSWORD, confirm="Return")
    target = shared["target"]
    j.wait_for(lambda: os.path.exists(target), f"{target} to be written")
    app.find(contains="Exported")
    j.expect_equal(j.file_mode(target), 0o600, "the exported file's mode")
    text = open(target).read()
    for name, value in SECRETS:
        j.expect(f"{name}=" in text and value in text, f"{name} is missing from:\n{text}")


STEPS = [
    ("first start, a project with two secrets", set_up),
    ("a wrong password writes nothing and says so", wrong_password_writes_nothing),
    ("Cancel writes nothing", cancel_writes_nothing),
    ("the right password confirmed with Return writes a 0600 file", right_password_with_return_writes),
]

if __name__ == "__main__":
    j.run_steps("export", STEPS)
