"""Backups: turned on with a password and a chosen folder, a backup file appears; then a second
session on an empty keyring says "I Use It on Another Computer", restores that file from the
waiting page, and kelto reads every secret."""

import glob
import os
import subprocess
import sys

import journey as j
import steps

BACKUP_PASSWORD = "correct horse battery staple"
SECRETS = {
    "web": [("API_KEY", "key-one"), ("SESSION_SECRET", "s3cr3t value")],
    "shared": [("SENTRY_DSN", "https://sentry.example/1")],
}


def set_up(s, shared):
    app = steps.first_start(s)
    for project, secrets in SECRETS.items():
        if project != "shared":  # every keyring starts with shared
            steps.create_project(app, project)
        steps.select_project(app, project)
        for name, value in secrets:
            steps.add_text_secret(app, project, name, value)
    shared["app"] = app


def turn_on_backups(s, shared):
    app = shared["app"]
    folder = s.path("backups")
    os.makedirs(folder)
    shared["folder"] = folder
    # Get Started in the main window offers it.
    app.press("Turn On", within=steps.main_window_of(app))
    sheet = app.find("dialog", "Turn On Backups")
    app.fill("Password", BACKUP_PASSWORD, role="password text", within=sheet)
    app.fill("Password again", BACKUP_PASSWORD, role="password text", within=sheet)
    app.press("Change", within=sheet)
    steps.choose_in_file_dialog(app, folder)
    app.find(contains=os.path.basename(folder), within=sheet)
    app.press("Turn On", within=sheet)
    app.gone("dialog", "Turn On Backups")


def backup_file_appears(s, shared):
    def found():
        files = [f for f in glob.glob(os.path.join(shared["folder"], "**", "*"), recursive=True)
                 if os.path.isfile(f) and os.path.getsize(f) > 0]
        return files

    files = j.wait_for(found, f"a backup file in {shared['folder']}")
    shared["backup"] = s.write("carried/" + os.path.basename(files[0]), open(files[0], "rb").read())


def restore_in_second_session(s, shared):
    steps.quit_with_keys(shared["app"])
    runner = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run-journey.sh")
    done = subprocess.run(
        [runner, s.build_dir, os.path.abspath(__file__), "--restore", shared["backup"]],
        timeout=j.DEADLINE * 4,
    )
    j.expect(done.returncode == 0, "the second session failed (its output is above)")


# The second session: a new home and an empty keyring.


def another_computer(s, shared):
    app = s.start_app()
    shared["app"] = app
    app.find(contains="Welcome to Orrindel")
    app.press("I Use It on Another Computer")
    # Setup's steps before the waiting page are skipped.
    for _ in range(4):
        if app.find_now("label", "Wait for Your Secrets") is not None:
            break
        shown = j.name_of(app.find("label", contains="Step "))
        app.press("Skip This Step")
        j.wait_for(lambda: app.find_now("label", shown) is None, "the next step of setup")
    app.find("label", "Wait for Your Secrets")


def restore_from_waiting_page(s, shared):
    app = shared["app"]
    app.press("Restore from Backup\u2026")
    sheet = app.find("dialog", "Restore from Backup")
    app.press("Choose", within=sheet)
    steps.choose_in_file_dialog(app, shared["backup"])
    app.fill("Backup password", BACKUP_PASSWORD, role="password text", within=sheet)
    app.press("Open", within=sheet)
    app.press("Restore", within=sheet)
    app.find(contains="Restored", within=sheet)
    app.press("Done", within=sheet)


def kelto_reads_everything(s, shared):
    for project, secrets in SECRETS.items():
        for name, value in secrets:
            j.wait_for(lambda: name in (s.names(project) or []), f"kelto to list {name}")
            j.expect_equal(s.value(project, name), value, f"{project}/{name}")


FIRST = [
    ("first start, two projects with secrets", set_up),
    ("Settings, Backups, Turn On with a password and a folder", turn_on_backups),
    ("a backup file appears in the folder", backup_file_appears),
    ("a second session on an empty keyring restores it", restore_in_second_session),
]
SECOND = [
    ('an empty keyring: "I Use It on Another Computer"', another_computer),
    ("the waiting page restores the backup file", restore_from_waiting_page),
    ("kelto reads every secret", kelto_reads_everything),
]

if __name__ == "__main__":
    if "--restore" in sys.argv:
        backup = sys.argv[sys.argv.index("--restore") + 1]
        carried = [("the carried backup", lambda s, shared: shared.update(backup=backup))]
        j.run_steps("backups, second session", carried + SECOND)
    else:
        j.run_steps("backups", FIRST)
