"""On KeePassXC's Secret Service, started while its database is still closed (no default
collection yet): the application says the keyring isn't available and decides nothing; once the
database is opened and unlocked in KeePassXC, the application reads the keyring by itself, with
no restart and without the user coming back to its window, and shows setup for the empty
keyring; the alert about the keyring is gone with the problem. Started again while the database
is locked, the same: unlocked, it shows what the keyring holds."""

import os
import subprocess

import journey as j
import steps

DATABASE = os.path.join(os.environ.get("XDG_RUNTIME_DIR", ""), "keepassxc", "orrindel-test.kdbx")
PASSWORD = "orrindel-test"
PROJECT = "web"


def keepassxc(method, signature="", *arguments):
    """Calls KeePassXC's own D-Bus interface, as its window's menu would."""
    subprocess.run(
        ["busctl", "--user", "--auto-start=no", "--timeout=30", "call",
         "org.keepassxc.KeePassXC.MainWindow", "/keepassxc", "org.keepassxc.KeePassXC.MainWindow",
         method, *([signature] if signature else []), *arguments],
        check=True, capture_output=True,
    )


def default_collection():
    done = subprocess.run(
        ["busctl", "--user", "--auto-start=no", "--timeout=10", "call", "org.freedesktop.secrets",
         "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "ReadAlias", "s",
         "default"],
        capture_output=True, text=True,
    )
    return done.stdout.split()[1].strip('"') if done.returncode == 0 else None


def close_database(s, shared):
    keepassxc("closeAllDatabases")
    j.wait_for(lambda: default_collection() == "/", "KeePassXC to offer no default collection")


def start(s, shared):
    app = s.start_app()
    shared["app"] = app
    app.shows("The keyring isn't available")
    j.expect(app.find_now(contains="Welcome to Orrindel") is None,
             "setup shows though the keyring couldn't be read")


def unlock(s, shared):
    keepassxc("openDatabase", "ss", DATABASE, PASSWORD)
    j.wait_for(lambda: default_collection() not in (None, "/"),
               "KeePassXC to offer the database again")


def read_without_restart(s, shared):
    app = shared["app"]
    app.shows("Welcome to Orrindel")
    j.expect(app.running(), "the application ended")


def no_stale_alert(s, shared):
    app = shared["app"]
    app.press("Skip Setup")
    steps.main_window(app)
    # An alert over the window would hold the keyboard.
    steps.main_window_has_keys(app)
    j.expect(app.find_now(contains="isn't available") is None,
             "the main window still says the keyring isn't available")


def create_project(s, shared):
    steps.create_project(shared["app"], PROJECT)


def restart_locked(s, shared):
    """Quits, locks the database (its collection stays, locked), and starts again."""
    shared["app"].kill()
    keepassxc("lockAllDatabases")
    app = s.start_app()
    shared["app"] = app
    app.shows("The keyring isn't available")


def unlock_again(s, shared):
    keepassxc("openDatabase", "ss", DATABASE, PASSWORD)
    app = shared["app"]
    steps.main_window_has_keys(app)
    app.find(name=PROJECT, within=app.find(name="Sidebar"))
    j.expect(app.find_now(contains="isn't available") is None,
             "the main window still says the keyring isn't available")


j.run_steps(
    "A keyring locked at start on KeePassXC",
    [
        ("close KeePassXC's database", close_database),
        ("start: the keyring isn't available", start),
        ("open and unlock the database in KeePassXC", unlock),
        ("the application reads it and shows setup", read_without_restart),
        ("skipped, setup leaves the main window without the old alert", no_stale_alert),
        ("create a project", create_project),
        ("start again with the database locked", restart_locked),
        ("unlocked, the project shows and the alert is gone", unlock_again),
    ],
)
