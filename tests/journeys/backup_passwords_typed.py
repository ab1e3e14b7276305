"""The backup password fields typed with real keys, as users type them: Turn On Backups (and the
folder's path typed in the folder dialog), Verify Backup, Change Backup Password, Restore from
Backup, and Enter Backup Password on a second computer that shares the keyring. After the last
key of each, the application is quiet within a couple of seconds, answers on the accessibility
bus, and the field holds as many characters as were typed; what the application does with the
typed password shows it is the one typed: the newest backup opens with it, the changed one
opens the backups made after the change, the second computer takes it."""

import glob
import os

import journey as j
import steps
import text_fields
import typist

PROJECT = "web"
SECRET = ("API_KEY", "key-one")
PASSWORD = "correct horse battery staple 42!"
CHANGED = "Tr0ub4dor & 3 paper clips"


def type_password(app, name, typed, what, within):
    field = typist.click_into(app, "password text", name, within)
    typist.type_text(typed)
    typist.after_last_key(app, field, typed, what)


def backups_in(folder):
    return sorted(
        (f for f in glob.glob(os.path.join(folder, "**", "*"), recursive=True)
         if os.path.isfile(f) and os.path.getsize(f) > 0),
        key=os.path.getmtime,
    )


def set_up(s, shared):
    shared["app"] = steps.start_with_projects(s, [PROJECT], [SECRET])
    text_fields.expect_known(shared["app"], "the main window")


def turn_on(s, shared):
    app = shared["app"]
    folder = s.path("backups")
    os.makedirs(folder)
    shared["folder"] = folder
    app.press("Turn On", within=steps.main_window_of(app))
    sheet = app.find("dialog", "Turn On Backups")
    text_fields.expect_known(app, "Turn On Backups")
    type_password(app, "Password", PASSWORD, "Turn On Backups' Password", sheet)
    type_password(app, "Password again", PASSWORD, "Turn On Backups' Password again", sheet)
    typist.click(app.find("push button", "Change", within=sheet))
    dialog = steps.file_dialog(app)
    text_fields.expect_known(app, "the folder dialog")
    field = typist.click_into(app, "text", "Directory:", dialog)
    j.keys("ctrl+a")
    typist.type_text(folder)
    typist.after_last_key(app, field, folder, "the folder dialog's Directory")
    j.keys("Return")
    j.wait_for(lambda: not j.is_showing(dialog), "the folder dialog to close")
    app.find(contains=os.path.basename(folder), within=sheet)
    typist.click(app.find("push button", "Turn On", within=sheet))
    j.wait_for(lambda: not j.is_showing(sheet), "Turn On to close its sheet")
    j.wait_for(lambda: backups_in(folder), f"a backup in {folder}")


def backups_tab(app):
    window = steps.open_settings(app)
    steps.show_settings_tab(app, window, "Backups")
    app.find("push button", "Verify", within=window)
    return window


def verify(app, password, what):
    window = backups_tab(app)
    typist.click(app.find("push button", "Verify", within=window))
    sheet = app.find("dialog", "Verify Backup")
    text_fields.expect_known(app, "Verify Backup")
    type_password(app, "Backup password", password, what, sheet)
    typist.click(app.find("push button", "Verify", within=sheet))
    app.find(contains="The newest backup opens with this password.", within=sheet)
    typist.click(app.find("push button", "Done", within=sheet))
    j.wait_for(lambda: not j.is_showing(sheet), "Done to close Verify Backup")
    return window


def verify_with_the_typed_password(s, shared):
    app = shared["app"]
    steps.close_settings(verify(app, PASSWORD, "Verify Backup's Backup password"))


def change_the_password(s, shared):
    app = shared["app"]
    window = backups_tab(app)
    before = len(backups_in(shared["folder"]))
    typist.click(app.find("push button", "Change Backup Password", within=window))
    sheet = app.find("dialog", "Change Backup Password")
    text_fields.expect_known(app, "Change Backup Password")
    for name, typed in (
        ("Current password", PASSWORD),
        ("New password", CHANGED),
        ("New password again", CHANGED),
    ):
        type_password(app, name, typed, f"Change Backup Password's {name}", sheet)
    typist.click(app.find("push button", "Change Password", within=sheet))
    alert = app.find("alert", "Password changed")
    app.press("OK", within=alert)
    j.wait_for(lambda: not j.is_showing(alert), "the alert to close")
    steps.close_settings(window)
    # The change seals a new backup with the new password: the newest opens with it.
    j.wait_for(lambda: len(backups_in(shared["folder"])) > before, "a backup after the change")
    steps.close_settings(verify(app, CHANGED, "Verify Backup's Backup password, changed"))


def restore_opens_with_the_typed_password(s, shared):
    app = shared["app"]
    window = backups_tab(app)
    typist.click(app.find("push button", "Restore", within=window))
    sheet = app.find("dialog", "Restore from Backup")
    text_fields.expect_known(app, "Restore from Backup")
    typist.click(app.find("push button", "Choose", within=sheet))
    dialog = steps.file_dialog(app)
    newest = backups_in(shared["folder"])[-1]
    field = typist.click_into(app, "text", "File name:", dialog)
    typist.type_text(newest)
    typist.after_last_key(app, field, newest, "the file dialog's File name")
    j.keys("Return")
    j.wait_for(lambda: not j.is_showing(dialog), "the file dialog to close")
    type_password(app, "Backup password", CHANGED, "Restore from Backup's Backup password", sheet)
    typist.click(app.find("push button", "Open", within=sheet))
    app.find(contains=SECRET[0], within=sheet)
    text_fields.expect_known(app, "Restore from Backup, opened")
    typist.click(app.find("push button", "Cancel", within=sheet))
    j.wait_for(lambda: not j.is_showing(sheet), "Cancel to close Restore from Backup")
    steps.close_settings(window)


def a_second_computer_takes_the_typed_password(s, shared):
    """The keyring holds the backup key; an application with settings of its own is set up as
    another computer and asks for the backup password once."""
    steps.quit_with_keys(shared["app"])
    app = s.start_app(env={"XDG_CONFIG_HOME": s.path("second-computer")})
    shared["app"] = app
    app.press("I Use It on Another Computer")
    for _ in range(6):
        if app.find_now("push button", "Enter Backup Password") is not None:
            break
        shown = j.name_of(app.find("label", contains="Step "))
        text_fields.expect_known(app, f"setting up another computer, {shown}")
        app.press("Skip This Step")
        j.wait_for(lambda: app.find_now("label", shown) is None, "the next step of setup")
    typist.click(app.find("push button", "Enter Backup Password"))
    sheet = app.find("dialog", "Enter Backup Password")
    text_fields.expect_known(app, "Enter Backup Password")
    type_password(app, "Backup password", CHANGED, "Enter Backup Password's Backup password", sheet)
    typist.click(app.find("push button", "Confirm", within=sheet))
    j.wait_for(lambda: not j.is_showing(sheet), "Confirm to close Enter Backup Password")
    app.gone("push button", "Enter Backup Password")


STEPS = [
    (f"an empty keyring, {SECRET[0]} in {PROJECT}", set_up),
    ("Turn On Backups: the password twice and the folder typed", turn_on),
    ("Verify Backup opens the newest backup with the typed password",
     verify_with_the_typed_password),
    ("Change Backup Password: the backups after it open with the new one", change_the_password),
    ("Restore from Backup opens a typed file with the typed password",
     restore_opens_with_the_typed_password),
    ("a second computer on the keyring takes the typed password",
     a_second_computer_takes_the_typed_password),
]

if __name__ == "__main__":
    j.run_steps("backup passwords typed", STEPS)
