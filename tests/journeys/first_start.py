"""First start on an empty keyring: skip setup, create a project, add a text secret and a file
secret whose value comes from a file chosen in the file dialog; both rows show, and kelto hands
a command the text and a path holding the file's bytes."""

import journey as j
import steps

PROJECT = "webshop"
TEXT_NAME = "API_KEY"
TEXT_VALUE = "sk-live-4f9a 2b"
FILE_NAME = "TLS_CERT"
FILE_BYTES = b"-----BEGIN CERT-----\n\x00\x01binary\xffbytes\n-----END CERT-----\n"


def skip_setup(s, shared):
    shared["app"] = steps.first_start(s)


def create_project(s, shared):
    steps.create_project(shared["app"], PROJECT)
    j.wait_for(lambda: s.names(PROJECT) == [], f"kelto to list the empty project {PROJECT}")


def add_text_secret(s, shared):
    steps.add_text_secret(shared["app"], PROJECT, TEXT_NAME, TEXT_VALUE)
    j.wait_for(lambda: s.names(PROJECT) == [TEXT_NAME], f"kelto to list {TEXT_NAME}")


def add_file_secret(s, shared):
    app = shared["app"]
    steps.add_file_secret(s, app, FILE_NAME, FILE_BYTES)


def both_rows_show(s, shared):
    for name in (TEXT_NAME, FILE_NAME):
        steps.row(shared["app"], name)


def kelto_reads_both(s, shared):
    j.expect_equal(s.value(PROJECT, TEXT_NAME), TEXT_VALUE, f"{TEXT_NAME} through kelto")
    path = s.value(PROJECT, FILE_NAME)
    j.expect(path.startswith("/"), f"{FILE_NAME} is not a path: {path!r}")
    done = s.kelto(PROJECT, "sh", "-c", f'od -An -tx1 -v "${FILE_NAME}"')
    j.expect(done.returncode == 0, f"reading {FILE_NAME}'s file failed: {done.stderr}")
    j.expect_equal(bytes.fromhex("".join(done.stdout.split())), FILE_BYTES, f"{FILE_NAME}'s bytes")


STEPS = [
    ("first start shows setup; Skip Setup opens the main window", skip_setup),
    (f"New Project creates {PROJECT}", create_project),
    (f"New Secret adds the text secret {TEXT_NAME}", add_text_secret),
    (f"New Secret adds the file secret {FILE_NAME} from the file dialog", add_file_secret),
    ("both rows show in the list", both_rows_show),
    ("kelto gives the text and a path holding the file's bytes", kelto_reads_both),
]

if __name__ == "__main__":
    j.run_steps("first start", STEPS)
