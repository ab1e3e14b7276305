"""The editor's Value (in place) and Note typed with real keys on a 1440×900 screen, with the main
window maximised (multiline_typing.py tells what is typed and checked)."""

import journey as j
import multiline_typing as typed

if __name__ == "__main__":
    j.run_steps("the editor typed at 1440x900", typed.editor_steps(typed.MAXIMISED))
