"""Quitting with unsaved input: Ctrl+Q asks, "Discard and Quit" ends the process; SIGTERM with
unsaved input ends it too; a value the application put on the clipboard is gone afterwards.

A clipboard manager runs as on a desktop: a program that still owns the clipboard when it ends
hands its text over and the manager keeps serving it, so a value the application did not clear
on the way out would still be readable afterwards."""

import atexit
import os
import signal
import subprocess

import journey as j
import steps

PROJECT = "billing"
NAME = "STRIPE_KEY"
VALUE = "sk_test_51Habc"


def start_clipboard_manager():
    manager = subprocess.Popen(
        [os.environ["ORRINDEL_CLIPBOARD_MANAGER"]], stdout=subprocess.PIPE, text=True
    )
    atexit.register(manager.terminate)
    if manager.stdout.readline().strip() != "ready":
        raise j.JourneyFailure("the clipboard manager didn't start")
    return manager


def set_up(s, shared):
    shared["clipboard manager"] = start_clipboard_manager()
    app = steps.first_start(s)
    steps.create_project(app, PROJECT)
    steps.add_text_secret(app, PROJECT, NAME, VALUE)
    shared["app"] = app


def copy_value(s, shared):
    app = shared["app"]
    steps.select(app, steps.row(app, NAME))
    j.keys("ctrl+shift+c")
    steps.authenticate(app, j.PASSWORD, confirm="Return")
    j.wait_for(lambda: j.clipboard_text() == VALUE, "the value on the clipboard")


def quit_with_ctrl_q(s, shared):
    app = shared["app"]
    steps.open_new_secret_with_input(app, "HALF_TYPED")
    app.focus(app.find("text", "Name", within=app.find("dialog", "New Secret")))
    j.keys("ctrl+q")
    app.find(contains="Discard what you entered?")
    app.press("Discard and Quit")
    app.wait_ended()


def clipboard_cleared(s, shared):
    j.expect(shared["clipboard manager"].poll() is None, "the clipboard manager ended")
    j.wait_for(lambda: j.clipboard_text() in (None, ""), "the clipboard to hold no value")


def sigterm_with_unsaved_input(s, shared):
    app = s.start_app()
    shared["app"] = app
    app.find("push button", "New Project")
    steps.select_project(app, PROJECT)
    copy_value(s, shared)
    steps.open_new_secret_with_input(app, "TYPED_THEN_SIGNALLED")
    app.signal(signal.SIGTERM)
    app.wait_ended()


STEPS = [
    ("first start, a project with one secret", set_up),
    ("Ctrl+Shift+C, the password confirmed with Return, fills the clipboard", copy_value),
    ('Ctrl+Q with typed input asks; "Discard and Quit" ends the process', quit_with_ctrl_q),
    ("the copied value is gone from the clipboard", clipboard_cleared),
    ("a new session copies the value; SIGTERM with typed input ends it", sigterm_with_unsaved_input),
    ("the value copied in that session is gone from the clipboard", clipboard_cleared),
]

if __name__ == "__main__":
    j.run_steps("quit with unsaved input", STEPS)
