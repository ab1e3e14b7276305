"""What Orca, this desktop's screen reader, says as a keyboard user goes through the main window,
its menus, the Import sheet, Settings and the editor: each key's whole utterance, in order, with
nothing before it and nothing in its place. Moving through the Secrets list names each row alone;
Tab from the list names each control, the Project picker with its project; a field's text is read
whole (the last character too); a menu opened with Alt and its letter, or with F10 and the arrows,
is named before its item; the Import sheet opens on its preview, the arrows name each row of it they
reach, and its picker names the project each arrow key chooses; Settings names the group of each
choice of swatches; the banner that offers a deletion back is said as it shows. Orca runs beside
the application with its
debug log, where each thing it would speak is a "SPEECH OUTPUT" line (no speech server runs here).
The one thing of Orca's own left out is its echo of the keys pressed and of the text typed (Orca
names each key as it goes down, "tab ", "left control ", and may say each character typed again as
it arrives in the field or as the caret moves on), which tells nothing of the application."""

import atexit
import re
import shutil
import signal
import subprocess

import journey as j
import steps

PROJECT = "webshop"
OTHER = "billing"
TAG = "production"

# What Orca says of each row of the Secrets list as it takes the focus: its name, then its
# description.
API_KEY_ROW = ["API_KEY.", "Text."]
DB_URL_ROW = ["DB_URL.", "Text, tags: production."]
# The Secrets list taking the focus while API_KEY is its current row.
SECRETS_LIST = ["Secrets.", "API_KEY.", "List with 2 items."]
# The Secrets list back in the main window after DB_URL was deleted in the alert over it, the row
# in its place, API_KEY, current: as the list takes the focus once the row is current, before
# that, or still before the deletion.
AFTER_DB_URL_DELETED = [
    ["Secrets.", "API_KEY.", "List with 1 item."],
    ["Secrets.", "List with 1 item."] + API_KEY_ROW,
    ["Secrets."] + DB_URL_ROW[:1] + ["List with 2 items."] + API_KEY_ROW,
]
# What each character typed into a field brings Orca.
TYPING_EVENTS = ("object:text-changed:insert", "object:text-caret-moved")

# Starts this session's own Orca, its debug log written line by line (Orca writes it in blocks,
# so what it says last would wait unseen until more comes). Orca runs once per user: it looks for
# any other process of the user named "orca" (also one that has ended and not been reaped yet) and
# refuses to start beside it, or with --replace ends it. This one is the session's own, on its own
# buses, display, home and settings: it looks for no other and takes no name another Orca looks
# for, so another run's Orca, running or ended, neither stops it nor is stopped by it.
# Arguments: the log's path, then Orca's own.
LAUNCH = """
import builtins, shutil, sys
log = sys.argv[1]
opening = builtins.open
def open_log_by_lines(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        kwargs["buffering"] = 1
    return opening(file, mode, *args, **kwargs)
builtins.open = open_log_by_lines
sys.argv = ["orca"] + sys.argv[2:] + ["--debug-file", log]
launcher = shutil.which("orca")
with opening(launcher) as source:
    code = compile(source.read(), launcher, "exec")
orca = {"__name__": "orca_launcher", "__file__": launcher}
exec(code, orca)
orca["otherOrcas"] = lambda: []
orca["setProcessName"] = lambda name: False
sys.exit(orca["main"]())
"""


class OrcaLog:
    """What Orca's debug log at `path` tells, read as Orca writes it: what it says, as a list of
    utterances (a mark is a place in that list), the events it handles, and how it came to take
    the main window for the active one."""

    UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)?\s*\[?\{.*\}\]?\s*$")
    # Each event Orca handles opens a block of its log: "vvvvv PROCESS <what> vvvvv".
    BLOCK = re.compile(r"^vvvvv (?:PROCESS|CONSUME) (.*) vvvvv$")
    KEY_PRESSED = re.compile(r"ATSPI_KEY_PRESSED_EVENT: '(.*)' \(\d+\)")
    # A key event Orca is handed is described before it is handled: its kind, then its key's name
    # among other lines.
    KEY_KIND = re.compile(r"^KEYBOARD_EVENT:\s+type=(\w+)")
    KEY_NAME = re.compile(r"^\s+keyval_name=\((.*)\)$")
    # Orca, handed a key while it has no active window, takes the window that reports itself
    # active, before it describes the key.
    MAIN_WINDOW_TAKEN = "INPUT EVENT: Updated window and active window to [frame | Orrindel]"
    MAIN_WINDOW_ACTIVATED = re.compile(r"OBJECT EVENT: window:activate \(\d+, \d+, Orrindel\)$")
    # What Orca logs of a window's activation when that window is its active one already.
    ACTIVE_ALREADY = "DEFAULT: Event is for active window."

    def __init__(self, path):
        self.log = path
        # The utterances read so far: (what is said, whether it is an echo, the event Orca was
        # handling).
        self.heard = []
        # The events Orca has handled so far, as its log names them.
        self.handled = []
        # Each time Orca took the main window for the active one from a key it was handed: (the
        # place in `heard`, the line of the log, the kind of key event, the key's name).
        self.main_window_taken = []
        # The lines of the log at which Orca heard of the main window's activation and found it
        # its active window already.
        self.main_window_activated_as_active = []
        self._read_to = 0
        self._pending = b""
        self._line = 0
        self._in_key_event = False
        self._echoing = False
        self._typing = False
        self._handling = ""
        self._taking_main_window = False
        self._key_kind = None
        self._activating_main_window = False

    def _read(self):
        try:
            with open(self.log, "rb") as f:
                f.seek(self._read_to)
                data = f.read()
        except FileNotFoundError:
            return
        self._read_to += len(data)
        lines = (self._pending + data).split(b"\n")
        # A line Orca is still writing is read once it is whole.
        self._pending = lines.pop()
        for line in lines:
            self._line += 1
            self._take(line.decode("utf-8", errors="replace"))

    def _take(self, line):
        block = self.BLOCK.search(line)
        if block:
            handling = block.group(1)
            self._handling = handling
            self.handled.append(handling)
            self._in_key_event = "ATSPI_KEY_" in handling
            self._activating_main_window = False
            pressed = self.KEY_PRESSED.search(handling)
            if pressed:
                # A character typed, or another key (Tab, an arrow, a modifier).
                self._typing = len(pressed.group(1)) == 1 or pressed.group(1) == "space"
            # Text typed into a field is echoed as it arrives there, or as the caret moves on.
            self._echoing = self._typing and any(
                f"object:{event}" in handling
                for event in ("text-changed:insert", "text-caret-moved")
            )
        elif self._in_key_event and "Presenting keyboard event" in line:
            self._echoing = True
        self._follow_the_main_window(line)
        found = self.UTTERANCE.search(line)
        if found:
            self.heard.append((found.group(1), self._echoing, self._handling))

    def _follow_the_main_window(self, line):
        if self.MAIN_WINDOW_TAKEN in line:
            self._taking_main_window = True
            return
        kind = self.KEY_KIND.search(line)
        if kind:
            self._key_kind = kind.group(1)
            return
        name = self.KEY_NAME.search(line)
        if name and self._taking_main_window:
            self._taking_main_window = False
            self.main_window_taken.append(
                (len(self.heard), self._line, self._key_kind, name.group(1))
            )
            return
        if self.MAIN_WINDOW_ACTIVATED.search(line):
            self._activating_main_window = True
        elif self._activating_main_window and self.ACTIVE_ALREADY in line:
            self.main_window_activated_as_active.append(self._line)

    def main_window_taken_from_release(self, mark, key):
        """The line of the log at which Orca, after `mark`, took the main window for the active
        one from the release of `key` (as xdotool names it); None when it did not. A late release
        of the key that closed a window over the main one does that, when it reaches Orca after
        the other window went and before the main window's activation."""
        self._read()
        for place, line, kind, name in self.main_window_taken:
            if place >= mark and kind == "ATSPI_KEY_RELEASED_EVENT" and name == key:
                return line
        return None

    def main_window_back_unnamed(self, mark, key):
        """Whether, after `mark`, Orca took the main window from the release of `key` and the
        main window's activation then reached it, to find that window active already: why Orca
        names the list alone when the main window comes back. A window taken from any other key,
        or an activation that never came (lost, say, as a dialog closed), is no such case."""
        taken = self.main_window_taken_from_release(mark, key)
        return taken is not None and any(
            line > taken for line in self.main_window_activated_as_active
        )

    def mark(self):
        """The place after everything said so far."""
        self._read()
        return len(self.heard)

    def handled_count(self, kind):
        """How many events of `kind` (as "object:text-caret-moved") Orca has handled so far."""
        self._read()
        return sum(1 for handling in self.handled if f"OBJECT EVENT {kind}" in handling)

    def said_since(self, mark):
        """What was said after `mark`, in order, without the echo of keys and typing."""
        self._read()
        return [said for said, echo, _ in self.heard[mark:] if not echo]

    def expect_said(self, mark, expected, what):
        """Waits until what Orca says after `mark` is `expected`, utterance by utterance, without
        the echo of keys and typing; fails as soon as it says anything else, before, among or
        after them. Returns the place after the last one, where what follows is said."""
        return self.expect_said_one_of(mark, [expected], what)

    def expect_said_one_of(self, mark, choices, what):
        """As `expect_said`, for what Orca may say in any of the ways `choices` lists."""
        found = {}

        def heard():
            said = self.said_since(mark)
            found["said"] = said
            if not any(said == expected[: len(said)] for expected in choices):
                raise SaidOtherwise(said)
            return said in choices

        try:
            # Orca takes its time on a busy machine, more than a window does.
            j.wait_for(heard, what, timeout=j.DEADLINE * 2)
        except (j.JourneyFailure, SaidOtherwise) as failure:
            told = "\n".join(
                f"{'  (echo) ' if echo else '  '}{said!r} handling {handling}"
                for said, echo, handling in self.heard[max(0, mark - 10) :]
            )
            expected = choices[0] if len(choices) == 1 else f"one of {choices}"
            raise j.JourneyFailure(
                f"{what}: Orca was to say {expected}, and said {found.get('said')} "
                f"({failure})\n---- what Orca said, from before the step ----\n{told}"
            ) from None
        place = mark
        spoken = 0
        while spoken < len(found["said"]):
            if not self.heard[place][1]:
                spoken += 1
            place += 1
        return place


class Orca(OrcaLog):
    """Orca running on the journey's display and accessibility bus, its log read as it writes
    it."""

    def __init__(self, s):
        super().__init__(s.path("orca-debug.out"))
        self.output = s.path("orca-output.txt")
        # Orca's log shows each event it took or set aside, and why.
        s.failure_evidence += [self.log, self.output]
        with open(self.output, "w") as output:
            self.process = subprocess.Popen(
                # No braille display here: Orca would look for one at every change.
                ["/usr/bin/python3", "-c", LAUNCH, self.log, "--disable", "braille"],
                stdout=output,
                stderr=subprocess.STDOUT,
            )
        atexit.register(self.close)

    def _read(self):
        if self.process.poll() is not None:
            raise j.JourneyFailure(f"Orca ended with {self.process.returncode}: {self.tail()}")
        super()._read()

    def tail(self):
        try:
            with open(self.output, encoding="utf-8", errors="replace") as f:
                return f.read()[-2000:]
        except OSError:
            return ""

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()


class SaidOtherwise(Exception):
    """Orca said something other than what a step waits for: no wait can succeed."""

    def __str__(self):
        return "something else was said"


def say(shared, keys, expected, what):
    """Presses `keys` and waits until Orca has said `expected`, and only that, since the last
    step."""
    orca = shared["orca"]
    j.keys(*keys)
    shared["mark"] = orca.expect_said(shared["mark"], expected, what)


def back_to_the_main_window(shared, keys, what, lists=(SECRETS_LIST,), among=None):
    """Presses `keys`, which close a window over the main one, and waits until Orca names the main
    window, then the Secrets list as one of `lists` has it. A key that reaches Orca after the
    other window went and before the main window's activation (the release of the key that
    closed it, late on a busy machine) has Orca take the main window as active without naming
    it; then, and only then, Orca names the list alone, and the activation still reaches it.
    `among`: a notice Orca says once, anywhere among those words (one shown as the window comes
    back, in an order neither the window nor the window manager sets)."""
    orca, mark = shared["orca"], shared["mark"]
    closing = keys[-1]
    j.keys(*keys)

    def heard(named):
        said = [(["Orrindel frame."] if named else []) + list(words) for words in lists]
        if among is None:
            return said
        return [words[:at] + [among] + words[at:] for words in said for at in range(len(words) + 1)]

    try:
        shared["mark"] = orca.expect_said_one_of(mark, heard(True), what)
    except j.JourneyFailure:
        if orca.main_window_taken_from_release(mark, closing) is None:
            raise
        shared["mark"] = orca.expect_said_one_of(mark, heard(False), what)
        j.wait_for(
            lambda: orca.main_window_back_unnamed(mark, closing),
            f"{what}: the main window's activation to reach Orca after it took that window from "
            f"the release of {closing}",
            timeout=j.DEADLINE * 2,
        )


def typed_into(shared, field, text, holds):
    """Types `text` into the focused `field`, and waits until the field holds `holds` and Orca has
    handled each character's arrival and the caret's move, so that their echo comes before the
    next key."""
    orca = shared["orca"]
    before = {kind: orca.handled_count(kind) for kind in TYPING_EVENTS}
    j.type_text(text)
    j.wait_for(lambda: j.text_of(field) == holds, f"{j.name_of(field)!r} to hold {holds!r}")
    j.wait_for(
        lambda: all(orca.handled_count(kind) >= before[kind] + len(text) for kind in TYPING_EVENTS),
        f"Orca to handle the typing of {text!r}",
        timeout=j.DEADLINE * 2,
    )
    # What Orca says of the typing belongs to it, not to the next step: a key that Qt's bridge,
    # tired of waiting, handed on before Orca had it arrives as text Orca reads, not as an echo.
    shared["mark"] = orca.mark()


def set_up(s, shared):
    if shutil.which("orca") is None:
        raise j.JourneyFailure("orca is not installed (scripts/install-deps.sh installs it)")
    app = steps.start_with_projects(
        s, [OTHER, PROJECT], [("API_KEY", "ak 1"), ("DB_URL", "postgres://db")]
    )
    steps.tag_secret(app, "DB_URL", TAG)
    steps.select(app, steps.row(app, "API_KEY"))
    shared["app"] = app
    orca = Orca(s)
    shared["orca"] = orca
    # Orca says it is on, then presents the window it finds and what has the focus there.
    shared["mark"] = orca.expect_said(
        0,
        ["Screen reader on.", "Orrindel frame.", "Secrets.", "List with 2 items."] + API_KEY_ROW,
        "Orca to start and present the window",
    )


def moves_in_the_secrets_list(s, shared):
    for _ in range(4):
        say(shared, ["Down"], DB_URL_ROW, "Down in the Secrets list")
        say(shared, ["Up"], API_KEY_ROW, "Up in the Secrets list")


def a_menu_by_keys(s, shared):
    say(shared, ["alt+e"], ["Edit menu", "Copy."], "Alt+E")
    say(shared, ["Escape"], ["Edit."], "Escape from the Edit menu")
    say(shared, ["Escape"], SECRETS_LIST, "Escape from the menu bar")


def the_menus_by_f10(s, shared):
    say(shared, ["F10"], ["File menu", "New Secret\u2026"], "F10")
    say(shared, ["Right"], ["Edit menu", "Copy."], "Right from the File menu")
    say(shared, ["Right"], ["View menu", "Sort By."], "Right again")
    say(shared, ["Left"], ["Edit menu", "Copy."], "Left back to the Edit menu")
    say(shared, ["Return"], SECRETS_LIST + ["notification Copied."], "Return on Copy")


def the_import_sheet(s, shared):
    app, orca = shared["app"], shared["orca"]
    source = s.write("app/.env", "NEW_ONE=1\nNEW_TWO=2\nNEW_THREE=3\n")
    tool = s.kelto("import", PROJECT, source)
    j.expect(tool.returncode == 0, f"kelto import ended with {tool.returncode}: {tool.stderr}")
    # The preview opens with the keyboard on its first row, a section's header.
    shared["mark"] = orca.expect_said(
        shared["mark"],
        ["Import .env dialog.", "Preview.", "Will add (3)", "List with 4 items."],
        "the Import sheet opening",
    )
    # The arrows move through the preview: Orca says each row they reach, alone.
    for key, row in (("Down", "NEW_ONE."), ("Down", "NEW_TWO."), ("Up", "NEW_ONE.")):
        say(shared, [key], [row], f"{key} in the preview")
    say(shared, ["Up"], ["Will add (3)"], "Up to the preview's header")
    say(
        shared,
        ["shift+Tab"],
        ["Into project combo box.", f"{PROJECT}."],
        "Shift+Tab to the Into project picker",
    )
    sheet = app.find("dialog", "Import .env")
    picker = app.find("combo box", "Into project", within=sheet)
    items = [j.name_of(item) for item in j.children(j.children(picker)[0])]
    at = items.index(PROJECT)
    j.expect(at >= 2, f"the picker lists fewer than two projects before {PROJECT}: {items}")
    # The arrows choose with the menu closed; Orca says each project chosen, the list it is in
    # the first time.
    say(shared, ["Up"], ["List with 3 items.", f"{items[at - 1]}."], "Up on the picker")
    say(shared, ["Up"], [f"{items[at - 2]}."], "Up again on the picker")
    say(shared, ["Down"], [f"{items[at - 1]}."], "Down on the picker")
    back_to_the_main_window(shared, ["Escape"], "Escape from the Import sheet")
    app.gone("dialog", "Import .env")


def the_settings_swatches(s, shared):
    say(
        shared,
        ["ctrl+comma"],
        ["Settings \u2014 General frame.", "General.", "selected radio button"],
        "Ctrl+comma opening Settings",
    )
    say(
        shared,
        ["Tab"],
        ["Accent color panel.", "Starlight.", "selected radio button"],
        "Tab to the accent's swatches",
    )
    say(
        shared,
        ["Tab"],
        ["App icon panel.", "Starlight.", "selected radio button"],
        "Tab to the icon's swatches",
    )
    back_to_the_main_window(shared, ["Escape"], "Escape from Settings")


def tab_to_reveal_and_copy(shared):
    """The value's buttons, in the editor and in the detail pane alike."""
    say(shared, ["Tab"], ["Reveal push button."], "Tab to Reveal")
    say(
        shared,
        ["Tab"],
        ["Copy push button.", "Copies the value. The clipboard clears after 60 seconds."],
        "Tab to Copy",
    )


def the_editor_read_whole(s, shared):
    say(shared, ["ctrl+e"], ["Name text.", "API_KEY."], "Ctrl+E")
    tab_to_reveal_and_copy(shared)
    say(
        shared,
        ["Tab"],
        ["Replace push button.", "Type or paste a new value. The old one isn't shown."],
        "Tab to Replace",
    )
    say(
        shared,
        ["Tab"],
        ["Project combo box.", f"{PROJECT}.", "Move to another project."],
        "Tab to the Project picker",
    )
    say(shared, ["Tab"], ["Tags text.", "Add tag\u2026"], "Tab to the tag field")


def a_tag_suggestion(s, shared):
    app = shared["app"]
    field = app.find("text", "Tags")
    typed_into(shared, field, "p", "p")
    app.find("push button", TAG)
    say(shared, ["Down"], [f"{TAG} push button."], "Down to the suggestion")
    # Back in the field, Orca reads its text whole: its name, its text, its description.
    say(shared, ["Up"], ["Tags text.", "p.", "Add tag\u2026"], "Up back to the tag field")
    typed_into(shared, field, "ro", "pro")
    app.find("push button", TAG)
    say(shared, ["Down"], [f"{TAG} push button."], "Down to the suggestion again")
    say(shared, ["Return"], ["Tags text.", "Add tag\u2026"], "Return on the suggestion")
    app.find("push button", f"Remove {TAG}")
    # The tag is left unsaved: Escape asks, and Discard goes back to the list.
    say(
        shared,
        ["Escape"],
        ["alert Discard your changes to API_KEY?", "Keep Editing push button."],
        "Escape with the tag unsaved",
    )
    say(shared, ["Tab"], ["Discard push button."], "Tab to Discard")
    back_to_the_main_window(shared, ["Return"], "Return on Discard")


def the_undo_banner(s, shared):
    say(shared, ["Down"], DB_URL_ROW, "Down to DB_URL")
    say(
        shared,
        ["Delete"],
        [
            "alert Delete DB_URL?",
            "It stays in Recently Deleted until you remove it there.",
            "Cancel push button.",
        ],
        "Delete on the row",
    )
    say(shared, ["Tab"], ["Delete push button."], "Tab to Delete")
    # The banner that offers the deletion back is told as it shows, nothing taking the focus to it.
    back_to_the_main_window(
        shared,
        ["Return"],
        "Return on Delete",
        lists=AFTER_DB_URL_DELETED,
        among="notification Deleted DB_URL.",
    )
    say(shared, ["ctrl+z"], DB_URL_ROW, "Ctrl+Z taking the deletion back")
    say(shared, ["Up"], API_KEY_ROW, "Up in the Secrets list")


def tab_from_the_list(s, shared):
    say(shared, ["Tab"], ["Edit push button.", "Edit this secret."], "Tab from the list")
    tab_to_reveal_and_copy(shared)
    say(
        shared,
        ["Tab"],
        ["Project combo box.", f"{PROJECT}.", "Move to another project."],
        "Tab to the Project picker",
    )
    say(shared, ["Tab"], ["Search All Projects text."], "Tab to the search field")


def the_search_field(s, shared):
    # Typed, each key is echoed and nothing else said.
    typed_into(shared, shared["app"].find("text", "Search All Projects"), "api key", "api key")
    say(shared, ["Tab"], ["Hide Get Started push button."], "Tab from the search field")
    say(
        shared,
        ["ctrl+f"],
        ["Search All Projects text.", "api key selected."],
        "Ctrl+F to the search field holding 'api key'",
    )


STEPS = [
    ("first start, two projects, a tag in use, Orca running", set_up),
    ("Down and Up in the Secrets list: Orca names each row alone", moves_in_the_secrets_list),
    ("Alt+E: Orca names the menu, then its item", a_menu_by_keys),
    ("F10 and the arrows: Orca names each menu, then its item; the item chosen, the list",
     the_menus_by_f10),
    ("the Import sheet opens on its preview; the arrows say each row they reach; its picker "
     "says each project the arrows choose", the_import_sheet),
    ("Settings names the group of each choice of swatches", the_settings_swatches),
    ("Ctrl+E and Tab through the editor: the name read whole, each control alone",
     the_editor_read_whole),
    ("Down to a tag suggestion and Up: Orca says the suggestion, then the field's text whole; "
     "Return takes the suggestion", a_tag_suggestion),
    ("Delete on a row, confirmed in the alert: Orca says the banner that offers it back",
     the_undo_banner),
    ("Tab from the list: each control alone, the Project picker with its project",
     tab_from_the_list),
    ("the search field's text is read whole", the_search_field),
]

if __name__ == "__main__":
    j.run_steps("orca speaks", STEPS)
