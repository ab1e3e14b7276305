"""On KeePassXC's Secret Service, started while its database is still closed (no default
collection yet): the application says the keyring isn't available and decides nothing; once the
database is opened and unlocked in KeePassXC, the application reads the keyring by itself, with
no restart and without the user coming back to its window, and shows setup for the empty
keyring; the alert about the keyring is gone with the problem. Started again while the database
is locked, the same: unlocked, it shows what the keyring holds."""

import journey as j
import keepassxc_control as keepassxc
import steps

PROJECT = "web"


def close_database(s, shared):
    keepassxc.call("closeAllDatabases")
    j.wait_for(
        lambda: keepassxc.default_collection() == "/", "KeePassXC to offer no default collection"
    )


def start(s, shared):
    app = s.start_app()
    shared["app"] = app
    app.shows("The keyring isn't available")
    j.expect(app.find_now(contains="Welcome to Orrindel") is None,
             "setup shows though the keyring couldn't be read")


def unlock(s, shared):
    keepassxc.call("openDatabase", "ss", keepassxc.DATABASE, keepassxc.PASSWORD)
    j.wait_for(lambda: keepassxc.default_collection() not in (None, "/"),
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
    keepassxc.call("lockAllDatabases")
    app = s.start_app()
    shared["app"] = app
    app.shows("The keyring isn't available")


def unlock_again(s, shared):
    keepassxc.call("openDatabase", "ss", keepassxc.DATABASE, keepassxc.PASSWORD)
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
