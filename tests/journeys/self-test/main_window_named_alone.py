"""When the Orca journey takes the Secrets list named alone, without the main window's name, for
the main window coming back after a window over it closed: only when Orca's log shows that Orca took
the main window for its active one from the release of the key that closed the other window, and
that the main window's activation then reached it, to find that window active already. That is
what Orca does when that release reaches it late, after the other window went and before the main
window's activation. A window taken from any other key, or an activation that never came, is no
such case. Reads logs written here as Orca writes its own; no display, bus or Orca is needed.

Usage: main_window_named_alone.py (any arguments are ignored)."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from orca_speaks import OrcaLog  # noqa: E402

CODES = {"Escape": 9, "Return": 36, "Down": 116}


def at(text):
    return f"10:07:53.250000 - {text}"


def key(kind, name, takes_the_main_window=False):
    """Orca handed a key event: "pressed" or "released"."""
    kind = f"ATSPI_KEY_{kind.upper()}_EVENT"
    code = CODES[name]
    lines = []
    if takes_the_main_window:
        lines.append(at("INPUT EVENT: Updated window and active window to [frame | Orrindel]"))
    lines += [
        "",
        f"KEYBOARD_EVENT:  type={kind}",
        "                 id=65307",
        f"                 hw_code={code}",
        "                 modifiers=0",
        f"                 event_string=({name})",
        f"                 keyval_name=({name})",
        "                 keyType=action",
        "",
        f"vvvvv PROCESS {kind}: '{name}' ({code}) vvvvv",
        at("HOST_APP: [application | Orrindel]"),
        at("WINDOW:   [frame | Orrindel]"),
        at("CONSUME:  False (No handler)"),
        f"^^^^^ PROCESS {kind}: '{name}' ({code}) ^^^^^",
    ]
    return lines


def event(kind, *lines):
    return [
        "",
        f"vvvvv PROCESS OBJECT EVENT {kind} vvvvv",
        *lines,
        f"^^^^^ PROCESS OBJECT EVENT {kind} ^^^^^",
    ]


def settings_deactivated():
    return event(
        "window:deactivate",
        at("OBJECT EVENT: window:deactivate (0, 0, Settings \u2014 General)"),
        at("DEFAULT: Clearing state."),
    )


def main_window_activated(active_already):
    told = (
        [at("DEFAULT: Event is for active window.")]
        if active_already
        else [at("SPEECH OUTPUT: 'Orrindel frame.'{'established': False}")]
    )
    return event("window:activate", at("OBJECT EVENT: window:activate (0, 0, Orrindel)"), *told)


def list_named():
    return event(
        "object:state-changed:focused",
        *(
            at(f"SPEECH OUTPUT: '{said}'{{'established': False}}")
            for said in ("Secrets.", "API_KEY.", "List with 2 items.")
        ),
    )


def escape_pressed():
    return key("pressed", "Escape") + [at("SPEECH OUTPUT: 'escape ' {'established': False}")]


# (what happened, the log after the step's mark, whether the list named alone is taken)
CASES = [
    (
        "Escape's release late, then the activation",
        escape_pressed()
        + settings_deactivated()
        + key("released", "Escape", takes_the_main_window=True)
        + main_window_activated(active_already=True)
        + list_named(),
        True,
    ),
    (
        "Escape's release late, and no activation",
        escape_pressed()
        + settings_deactivated()
        + key("released", "Escape", takes_the_main_window=True)
        + list_named(),
        False,
    ),
    (
        "the window taken from a later key, the activation lost",
        escape_pressed()
        + settings_deactivated()
        + key("released", "Escape")
        + key("pressed", "Down", takes_the_main_window=True)
        + main_window_activated(active_already=True)
        + list_named(),
        False,
    ),
    (
        "the window taken from another key's release",
        escape_pressed()
        + settings_deactivated()
        + key("released", "Down", takes_the_main_window=True)
        + main_window_activated(active_already=True)
        + list_named(),
        False,
    ),
    (
        "the window taken from Escape's press",
        settings_deactivated()
        + key("pressed", "Escape", takes_the_main_window=True)
        + main_window_activated(active_already=True)
        + list_named(),
        False,
    ),
    (
        "the window named on its activation",
        escape_pressed()
        + settings_deactivated()
        + key("released", "Escape")
        + main_window_activated(active_already=False)
        + list_named(),
        False,
    ),
]

# What came before the step: Orca once took the main window from a late Escape release and heard
# it activated, for an earlier window.
BEFORE = (
    key("released", "Escape", takes_the_main_window=True)
    + main_window_activated(active_already=True)
    + list_named()
)


def named_alone(lines, closing):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "orca-debug.out")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(BEFORE) + "\n")
        log = OrcaLog(path)
        mark = log.mark()
        with open(path, "a", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        return log.main_window_back_unnamed(mark, closing)


def main():
    failed = []
    for what, lines, expected in CASES:
        if named_alone(lines, "Escape") != expected:
            failed.append(f"{what}: the list named alone {'refused' if expected else 'taken'}")
    if failed:
        print("\n".join(failed))
        return 1
    print(f"{len(CASES)} cases as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
