"""On KeePassXC's Secret Service: a first start skips setup, creates a project in the window, adds
a text secret through New Secret, and kelto reads the value back as a command sees it."""

import journey as j
import steps

PROJECT = "web"
NAME = "API_KEY"
VALUE = "s3cr3t on keepassxc"


def start(s, shared):
    shared["app"] = steps.first_start(s)


def create_project(s, shared):
    steps.create_project(shared["app"], PROJECT)


def add_secret(s, shared):
    steps.add_text_secret(shared["app"], PROJECT, NAME, VALUE)


def read_back(s, shared):
    j.expect_equal(s.value(PROJECT, NAME), VALUE, "the value kelto reads")


j.run_steps(
    "First secret on KeePassXC",
    [
        ("start and skip setup", start),
        ("create a project", create_project),
        ("add a text secret", add_secret),
        ("kelto reads it back", read_back),
    ],
)
