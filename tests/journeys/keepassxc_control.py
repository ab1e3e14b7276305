"""KeePassXC as a journey drives it from outside the application: over its own D-Bus interface,
as its window's menu would, and through its Secret Service, as any client sees it."""

import os
import subprocess

import journey as j

DATABASE = os.path.join(os.environ.get("XDG_RUNTIME_DIR", ""), "keepassxc", "orrindel-test.kdbx")
PASSWORD = "orrindel-test"


def call(method, signature="", *arguments):
    """Calls KeePassXC's own D-Bus interface, as its window's menu would."""
    subprocess.run(
        ["busctl", "--user", "--auto-start=no", "--timeout=30", "call",
         "org.keepassxc.KeePassXC.MainWindow", "/keepassxc", "org.keepassxc.KeePassXC.MainWindow",
         method, *([signature] if signature else []), *arguments],
        check=True, capture_output=True,
    )


def default_collection():
    """The object path of the default collection: "/" while there is none, None while the
    Secret Service doesn't answer."""
    done = subprocess.run(
        ["busctl", "--user", "--auto-start=no", "--timeout=10", "call", "org.freedesktop.secrets",
         "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "ReadAlias", "s",
         "default"],
        capture_output=True, text=True,
    )
    return done.stdout.split()[1].strip('"') if done.returncode == 0 else None


def default_collection_locked():
    """Whether the default collection is there and locked; None when there is none."""
    path = default_collection()
    if path in (None, "/"):
        return None
    done = subprocess.run(
        ["busctl", "--user", "--auto-start=no", "--timeout=10", "get-property",
         "org.freedesktop.secrets", path, "org.freedesktop.Secret.Collection", "Locked"],
        capture_output=True, text=True,
    )
    return done.stdout.split() == ["b", "true"] if done.returncode == 0 else None


def open_database():
    """Opens and unlocks the test database, and waits until its collection is the default."""
    call("openDatabase", "ss", DATABASE, PASSWORD)
    j.wait_for(lambda: default_collection_locked() is False, "KeePassXC to offer the database")


def lock_databases():
    """Locks every database; its collection stays, locked."""
    call("lockAllDatabases")
    j.wait_for(lambda: default_collection_locked() is True, "KeePassXC to lock the database")
