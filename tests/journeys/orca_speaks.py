"""What Orca, this desktop's screen reader, says as a keyboard user goes through the places where
Qt alone says too little: the editor's Project picker and the Import sheet's "Into project" picker
say their project, the Import picker also the one Down chooses with its menu closed, and a tag
suggestion reached with Down is spoken by its name, then the tag field again once Return took it.
Orca runs beside the application with its debug log, where each thing it would speak is a
"SPEECH OUTPUT" line (no speech server runs here)."""

import atexit
import fcntl
import os
import re
import shutil
import signal
import subprocess
import tempfile

import journey as j
import steps

PROJECT = "webshop"
OTHER = "billing"
TAG = "production"


# Starts Orca with its debug log written line by line: Orca writes it in blocks, so what it says
# last would wait unseen until more comes. Arguments: the log's path, then Orca's own.
LAUNCH = """
import builtins, runpy, shutil, sys
log = sys.argv[1]
opening = builtins.open
def open_log_by_lines(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        kwargs["buffering"] = 1
    return opening(file, mode, *args, **kwargs)
builtins.open = open_log_by_lines
sys.argv = ["orca"] + sys.argv[2:] + ["--debug-file", log]
runpy.run_path(shutil.which("orca"), run_name="__main__")
"""


class Orca:
    """Orca running on the journey's display and accessibility bus."""

    UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)?\s*\{.*\}\s*$")

    def __init__(self, s):
        # Orca runs once per user: it refuses to start beside another, and --replace ends the
        # other. Journeys of test runs side by side take turns with it.
        self._turn = os.open(
            os.path.join(tempfile.gettempdir(), f"orrindel-orca-{os.getuid()}.lock"),
            os.O_RDWR | os.O_CREAT,
            0o600,
        )
        j.wait_for(self._take_turn, "the other test run's Orca to end", timeout=j.DEADLINE * 5)
        self.log = s.path("orca-debug.out")
        self.output = s.path("orca-output.txt")
        with open(self.output, "w") as output:
            self.process = subprocess.Popen(
                # No braille display here: Orca would look for one at every change.
                ["/usr/bin/python3", "-c", LAUNCH, self.log, "--replace", "--disable", "braille"],
                stdout=output,
                stderr=subprocess.STDOUT,
            )
        atexit.register(self.close)
        # It speaks the window it finds when it is ready.
        j.wait_for(lambda: self.said_since(0), "Orca to start speaking", timeout=j.DEADLINE * 2)

    def _text(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def mark(self):
        """Where the log ends now: what is spoken later comes after it."""
        return len(self._text())

    def said_since(self, mark):
        """The utterances spoken after `mark`, in order."""
        if self.process.poll() is not None:
            raise j.JourneyFailure(f"Orca ended with {self.process.returncode}: {self.tail()}")
        # Each line: SPEECH OUTPUT: 'what is said' and the voice it is said in.
        return [
            found.group(1)
            for found in map(self.UTTERANCE.search, self._text()[mark:].splitlines())
            if found
        ]

    def wait_said(self, mark, wanted, what):
        """Waits until the utterances after `mark`, read as one text, hold `wanted`; returns
        them."""
        found = {}

        def heard():
            found["said"] = self.said_since(mark)
            return wanted in " ".join(found["said"])

        try:
            # Orca takes its time on a busy machine, more than a window does.
            j.wait_for(heard, what, timeout=j.DEADLINE * 2)
        except j.JourneyFailure as failure:
            last = "\n".join(self._text().splitlines()[-40:])
            raise j.JourneyFailure(
                f"{failure}; Orca said {found.get('said')}\n---- Orca's log ends ----\n{last}"
            ) from None
        return found["said"]

    def tail(self):
        try:
            with open(self.output, encoding="utf-8", errors="replace") as f:
                return f.read()[-2000:]
        except OSError:
            return ""

    def _take_turn(self):
        try:
            fcntl.flock(self._turn, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return True
        except BlockingIOError:
            return False

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        if self._turn is not None:
            os.close(self._turn)
            self._turn = None


def set_up(s, shared):
    if shutil.which("orca") is None:
        raise j.JourneyFailure("orca is not installed (scripts/install-deps.sh installs it)")
    app = steps.start_with_projects(
        s, [OTHER, PROJECT], [("API_KEY", "ak 1"), ("DB_URL", "postgres://db")]
    )
    steps.tag_secret(app, "DB_URL", TAG)
    steps.select(app, steps.row(app, "API_KEY"))
    shared["app"] = app
    shared["orca"] = Orca(s)


def the_project_picker(s, shared):
    app, orca = shared["app"], shared["orca"]
    mark = orca.mark()
    app.tab_to("combo box", "Project")
    orca.wait_said(mark, f"Project combo box. {PROJECT}.", "Orca to say the picker's project")


def the_import_sheet(s, shared):
    app, orca = shared["app"], shared["orca"]
    source = s.write("app/.env", "NEW_ONE=1\nNEW_TWO=2\nNEW_THREE=3\n")
    mark = orca.mark()
    tool = s.kelto("import", PROJECT, source)
    j.expect(tool.returncode == 0, f"kelto import ended with {tool.returncode}: {tool.stderr}")
    orca.wait_said(mark, "Preview.", "Orca to say the preview")
    mark = orca.mark()
    j.keys("shift+Tab")
    orca.wait_said(mark, f"Into project combo box. {PROJECT}.", "Orca to say the Import picker")
    sheet = app.find("dialog", "Import .env")
    # Down on the closed picker chooses the next project (Up the one before, from the last): Orca
    # says it.
    picker = app.find("combo box", "Into project", within=sheet)
    items = [j.name_of(item) for item in j.children(j.children(picker)[0])]
    at = items.index(PROJECT)
    key, chosen = ("Down", items[at + 1]) if at + 1 < len(items) else ("Up", items[at - 1])
    mark = orca.mark()
    j.keys(key)
    j.wait_for(lambda: j.combo_box_value(picker) == chosen, f"the picker to say {chosen!r}")
    orca.wait_said(mark, chosen, f"Orca to say {chosen!r}, the project {key} chose")
    app.press("Cancel", within=sheet)
    app.gone("dialog", "Import .env")


def a_tag_suggestion(s, shared):
    app, orca = shared["app"], shared["orca"]
    steps.main_window_has_keys(app)
    steps.select(app, steps.row(app, "API_KEY"))
    app.press("Edit")
    app.tab_to("text", "Tags")
    j.type_text("pro")
    app.find("push button", TAG)
    mark = orca.mark()
    j.keys("Down")
    orca.wait_said(mark, f"{TAG} push button", "Orca to say the suggestion Down reached")
    mark = orca.mark()
    j.keys("Return")
    orca.wait_said(mark, "Tags text", "Orca to say the tag field after Return took the suggestion")
    app.find("push button", f"Remove {TAG}")


STEPS = [
    ("first start, two projects, a tag in use, Orca running", set_up),
    ("Tab to the Project picker: Orca says its project", the_project_picker),
    ("the Import sheet opens on its preview; Shift+Tab: Orca says its picker's project, and the "
     "next one after Down", the_import_sheet),
    ("Down to a tag suggestion, Return: Orca says the suggestion, then the field",
     a_tag_suggestion),
]

if __name__ == "__main__":
    j.run_steps("orca speaks", STEPS)
