"""On KeePassXC's Secret Service, a keyring that locks after the application has read it: the
application, started with the database open, reads it; the database is locked while the user is
in another window; back in the application, its read fails and it says the keyring isn't
available; the user goes to another window again and unlocks the database there, and the
application reads the keyring by itself, without its window being activated, and the alert goes
with the problem."""

import atexit
import subprocess

import journey as j
import keepassxc_control as keepassxc
import steps

PROJECT = "web"
ELSEWHERE = "Another program"


def window_ids(title):
    done = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
        capture_output=True, text=True,
    )
    return done.stdout.split()


def activate(title):
    """Gives the window titled `title` the keyboard, as a click on it would."""
    ids = j.wait_for(lambda: window_ids(title), f"the window {title!r} on the display")
    subprocess.run(["xdotool", "windowactivate", ids[0]], check=True, timeout=60)


def main_window_active(app):
    return j.has_state(steps.main_window_of(app), j.Atspi.StateType.ACTIVE)


def start_and_read(s, shared):
    app = steps.first_start(s)
    shared["app"] = app
    steps.create_project(app, PROJECT)
    steps.main_window_has_keys(app)


def go_elsewhere(s, shared):
    """Another program's window takes the keyboard: the application is no longer active."""
    if "elsewhere" not in shared:
        shared["elsewhere"] = subprocess.Popen(
            ["xmessage", "-title", ELSEWHERE, "-geometry", "320x120+40+40", "elsewhere"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        )
        # Ended with the journey, also when a step fails.
        atexit.register(shared["elsewhere"].kill)
    app = shared["app"]
    activate(ELSEWHERE)
    j.wait_for(lambda: not main_window_active(app), "the application to be inactive")


def lock(s, shared):
    keepassxc.lock_databases()


def come_back(s, shared):
    """Back in the application, its window's activation reads the keyring, which fails."""
    app = shared["app"]
    activate("Orrindel")
    app.shows("The keyring isn't available")
    j.expect(app.running(), "the application ended")


def unlock_while_away(s, shared):
    keepassxc.open_database()


def read_by_itself(s, shared):
    app = shared["app"]
    app.gone(contains="isn't available")
    j.expect(
        not main_window_active(app), "the application's window became active: not by itself"
    )
    app.find(name=PROJECT, within=app.find(name="Sidebar"))
    j.expect(app.running(), "the application ended")


def close_elsewhere(s, shared):
    elsewhere = shared.pop("elsewhere")
    elsewhere.kill()
    elsewhere.wait()


j.run_steps(
    "A keyring locked after a good start on KeePassXC",
    [
        ("start with the database open, skip setup, add a project", start_and_read),
        ("go to another window", go_elsewhere),
        ("lock the database in KeePassXC", lock),
        ("back in the application: the keyring isn't available", come_back),
        ("go to another window again", go_elsewhere),
        ("unlock the database in KeePassXC", unlock_while_away),
        ("the application reads the keyring by itself and the alert goes", read_by_itself),
        ("close the other window", close_elsewhere),
    ],
)
