"""The editor's New value (Replace) typed with real keys on a 1280×800 screen, with the main window
at the size it opens at (multiline_typing.py tells what is typed and checked)."""

import journey as j
import multiline_typing as typed

if __name__ == "__main__":
    j.run_steps("New value typed at 1280x800", typed.new_value_steps(typed.OPENED))
