"""What failed journeys keep in the build's journey-failures folder: a journey that fails twice
leaves only its latest failure (its output, core dump, backtrace and the logs it names), one that then passes leaves
none, and other journeys' failures stay. Runs a journey's own run_steps with applications whose output and
core dump are files this test writes; no display or keyring is needed.

Usage: failures_kept.py (any arguments are ignored)."""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import journey as j  # noqa: E402

# A process number no process has: the kernel never hands out more than 2^22.
NO_SUCH_PROCESS = 2**22 + 1
JOURNEY = "demo_journey"


class EndedApp(j.App):
    """An application that ended with a core dump, whose backtrace is known."""

    def __init__(self, session, log_path, folder, run):
        super().__init__(session, log_path=log_path, pid=NO_SUCH_PROCESS, folder=folder)
        self.run = run

    def backtrace(self):
        return f"backtrace of run {self.run}\n"


class FakeSession(j.Session):
    """A session whose one application ended before the journey looked: its output and core
    dump are in its folder, written by `make`."""

    def __init__(self, build_dir, run):
        self.build_dir = build_dir
        self.orrindel = os.path.join(build_dir, "orrindel")
        self.folder = tempfile.mkdtemp(prefix="orrindel-failures-kept.")
        folder = os.path.join(self.folder, "orrindel-0")
        os.mkdir(folder)
        log = os.path.join(folder, "output.log")
        with open(log, "w") as f:
            f.write(f"output of run {run}\n")
        with open(os.path.join(folder, f"core.{NO_SUCH_PROCESS}"), "wb") as f:
            f.write(f"core of run {run}\n".encode() + bytes(1 << 20))
        self.apps = [EndedApp(self, log, folder, run)]
        # A log of the journey's own, such as a screen reader's, kept beside the application's.
        evidence = os.path.join(self.folder, "reader-debug.out")
        with open(evidence, "w") as f:
            f.write(f"reader's log of run {run}\n")
        self.failure_evidence = [evidence, os.path.join(self.folder, "never-written.out")]


def run(build_dir, number, fails):
    """Runs the journey once; returns its exit status."""

    def step(session, shared):
        if fails:
            raise j.JourneyFailure(f"run {number} fails on purpose")

    sys.argv[0] = os.path.join(build_dir, f"{JOURNEY}.py")
    try:
        j.run_steps("A journey", [("the step", step)], lambda: FakeSession(build_dir, number))
    except SystemExit as ended:
        return ended.code
    return 0


def listing(folder):
    """Every file under the folder, by its path below it, with its first line."""
    found = {}
    for top, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.readline().rstrip(b"\n\0").decode()
    return found


def expect(condition, message):
    if not condition:
        print(f"FAIL {message}")
        sys.exit(1)


def kept_of(failures):
    """The folders of the journey's failures, and what each holds."""
    return {
        name: listing(os.path.join(failures, name))
        for name in os.listdir(failures)
        if name.startswith(JOURNEY + "-")
    }


def main():
    build_dir = tempfile.mkdtemp(prefix="orrindel-failures-build.")
    try:
        failures = os.path.join(build_dir, "journey-failures")
        # What earlier runs left: this journey's failure, and those of journeys whose names
        # begin alike or differ, which stay.
        others = {
            f"{JOURNEY}-20240101-000000": {"orrindel-0-core": "an old core"},
            f"{JOURNEY}_more-20240101-000000": {"orrindel-0-core": "a neighbour's core"},
            "another-20240101-000000": {"orrindel-0-core": "another journey's core"},
        }
        for name, files in others.items():
            os.makedirs(os.path.join(failures, name))
            for file, text in files.items():
                with open(os.path.join(failures, name, file), "w") as f:
                    f.write(text + "\n")
        stays = {k: v for k, v in others.items() if not k.startswith(JOURNEY + "-")}

        for number in (1, 2):
            expect(run(build_dir, number, fails=True) == 1, f"run {number} didn't fail")
            kept = kept_of(failures)
            expect(len(kept) == 1, f"after failing run {number} the journey keeps {sorted(kept)}")
            files = next(iter(kept.values()))
            expect(
                files
                == {
                    "orrindel-0-output.log": f"output of run {number}",
                    "orrindel-0-core": f"core of run {number}",
                    "orrindel-0-backtrace.txt": f"backtrace of run {number}",
                    "reader-debug.out": f"reader's log of run {number}",
                },
                f"after failing run {number} the journey's folder holds {files}",
            )
            for name, held in stays.items():
                expect(listing(os.path.join(failures, name)) == held, f"{name} changed")

        expect(run(build_dir, 3, fails=False) == 0, "run 3 failed")
        expect(kept_of(failures) == {}, f"a passing run leaves {sorted(kept_of(failures))}")
        expect(
            {name: listing(os.path.join(failures, name)) for name in os.listdir(failures)}
            == stays,
            "other journeys' failures changed",
        )
    finally:
        shutil.rmtree(build_dir, ignore_errors=True)
    print("Failed journeys keep only their latest failure")


main()
