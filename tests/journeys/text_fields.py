"""Every field the application's windows offer for typing, each with the journeys that type into
it with real keys. A journey that meets a field this table doesn't hold fails, so that a new
field gets typed into as well."""

import re

import journey as j

FIELD_ROLES = ("text", "password text", "entry")

MAIN = "Orrindel"
# The password prompt is named for what it asks to allow.
PROMPT = "Orrindel is trying to .+"
# Qt's own file dialog, titled for what it chooses: its name field, whatever its window's name.
ANY = ".+"

# (window's accessible name, as a pattern; the field's role; its accessible name): the journeys
# that type into it.
FIELDS = {
    (MAIN, "text", "Search All Projects"): "fields_typed",
    # The editor's fields.
    (MAIN, "text", "Name"): "fields_typed",
    (MAIN, "text", "Value"): "editor_typed_at_*",
    (MAIN, "text", "New value"): "new_value_typed_at_*",
    (MAIN, "text", "Tags"): "fields_typed",
    (MAIN, "text", "Note"): "editor_typed_at_*",
    ("New Secret", "text", "Name"): "fields_typed, new_secret_typed_at_*",
    ("New Secret", "text", "Value"): "fields_typed, new_secret_typed_at_*",
    ("New Secret", "text", "Note"): "new_secret_typed_at_*",
    ("New Project", "text", "Name"): "fields_typed",
    ("Rename Project", "text", "Name"): "fields_typed",
    ("Set Up Orrindel", "text", "Project name"): "fields_typed",
    (PROMPT, "password text", "Password"): "editor_typed_at_*, fields_typed",
    ("Turn On Backups", "password text", "Password"): "backup_passwords_typed",
    ("Turn On Backups", "password text", "Password again"): "backup_passwords_typed",
    ("Verify Backup", "password text", "Backup password"): "backup_passwords_typed",
    ("Change Backup Password", "password text", "Current password"): "backup_passwords_typed",
    ("Change Backup Password", "password text", "New password"): "backup_passwords_typed",
    ("Change Backup Password", "password text", "New password again"): "backup_passwords_typed",
    ("Restore from Backup", "password text", "Backup password"): "backup_passwords_typed",
    ("Enter Backup Password", "password text", "Backup password"): "backup_passwords_typed",
    (ANY, "text", "File name:"): "fields_typed, backup_passwords_typed",
    (ANY, "text", "Directory:"): "backup_passwords_typed",
}


def window_of(node):
    while node is not None:
        parent = node.get_parent()
        if parent is None or j.role_of(parent) == "application":
            return node
        node = parent
    return None


def fields(app):
    """The fields that take typing in the application's showing windows, scrolled into sight
    or not: (window's name, role, field's name, the field)."""
    found = []
    for window in app.windows():
        for node in j.walk(window):
            if (
                j.role_of(node) in FIELD_ROLES
                and j.has_state(node, j.Atspi.StateType.VISIBLE)
                and j.has_state(node, j.Atspi.StateType.EDITABLE)
            ):
                found.append((j.name_of(window), j.role_of(node), j.name_of(node), node))
    return found


def known(window, role, name):
    return any(
        re.fullmatch(pattern, window) and (role, name) == (known_role, known_name)
        for pattern, known_role, known_name in FIELDS
    )


def expect_known(app, where):
    """Every field the windows offer now is in the table."""
    unknown = [
        f"[{role}] {name!r} in {window!r}"
        for window, role, name, _ in fields(app)
        if not known(window, role, name)
    ]
    j.expect(
        not unknown,
        f"{where}: no journey types into " + "; ".join(unknown)
        + " (add it to text_fields.FIELDS and type into it)",
    )
