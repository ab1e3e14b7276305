"""`kelto import <project> <path>`: on a brand-new user's first start the tool reports what the
application did with the file; with no application running kelto starts one, and with one
running it hands the file over; the preview says what will be added, overwritten and skipped;
Import stores and kelto reads the values."""

import journey as j
import steps

PROJECT = "storefront"
FIRST = "API_KEY=first-key\nDB_URL=postgres://first\n"
SECOND = (
    "DB_URL=postgres://second\n"
    "NEW_TOKEN=tok en 42\n"
    "this line is not a variable\n"
)


def import_on_first_start(s, shared):
    source = s.write("first/.env", FIRST)
    tool = s.kelto("import", PROJECT, source, timeout=j.DEADLINE * 2)
    app = s.adopt_app()
    shared["app"] = app
    # The tool must report what the application did: either the import shows, or the window
    # refuses it and the tool says why and fails.
    shown = j.wait_for(
        lambda: app.find_now("dialog", "Import .env")
        or app.find_now(contains="Import can't open right now"),
        "the import or its refusal",
    )
    if j.role_of(shown) == "dialog":
        j.expect(tool.returncode == 0, f"kelto failed though the import shows: {tool.stderr}")
        app.press("Cancel", within=shown)
        app.gone("dialog", "Import .env")
    else:
        j.expect(
            tool.returncode != 0,
            f"kelto said {tool.stdout.strip()!r} and ended with 0 though the window refused "
            "the import",
        )
        j.expect(tool.stderr.strip() != "", "kelto failed without saying why")
    j.expect(s.names(PROJECT) is None, "an import nobody confirmed stored secrets")


def finish_setup_and_quit(s, shared):
    app = shared["app"]
    dismiss = app.find_now("push button", "OK")
    if dismiss is not None:
        app.act(dismiss)
    app.press("Skip Setup")
    steps.main_window(app)
    steps.quit_with_keys(app)


def import_with_none_running(s, shared):
    source = s.write("first/.env", FIRST)
    tool = s.kelto("import", PROJECT, source, timeout=j.DEADLINE * 2)
    j.expect(tool.returncode == 0, f"kelto import ended with {tool.returncode}: {tool.stderr}")
    app = s.adopt_app()
    shared["app"] = app
    sheet = app.find("dialog", "Import .env")
    # The sheet that came with the start, sized to its file as it showed, stands over the window.
    steps.expect_centred_over("Import .env", "Orrindel")
    preview = app.find(name="Preview", within=sheet)
    for shown in ("Will add (2)", "API_KEY", "DB_URL", f"Creates project {PROJECT}"):
        app.find(contains=shown, within=sheet)
    del preview
    app.press("Import", within=sheet)
    app.gone("dialog", "Import .env")
    j.wait_for(lambda: s.names(PROJECT) == ["API_KEY", "DB_URL"], "kelto to list both")
    j.expect_equal(s.value(PROJECT, "API_KEY"), "first-key", "API_KEY")
    j.expect_equal(s.value(PROJECT, "DB_URL"), "postgres://first", "DB_URL")


def import_with_one_running(s, shared):
    app = shared["app"]
    source = s.write("second/.env", SECOND)
    tool = s.kelto("import", PROJECT, source)
    j.expect(tool.returncode == 0, f"kelto import ended with {tool.returncode}: {tool.stderr}")
    sheet = app.find("dialog", "Import .env")
    for shown in (
        "Will add (1)",
        "NEW_TOKEN",
        "Will overwrite (1)",
        "DB_URL",
        "Skipped (1)",
        "Line 3",
    ):
        app.find(contains=shown, within=sheet)
    app.press("Import", within=sheet)
    app.gone("dialog", "Import .env")
    j.wait_for(
        lambda: s.names(PROJECT) == ["API_KEY", "DB_URL", "NEW_TOKEN"], "kelto to list three"
    )
    checks = [("API_KEY", "first-key"), ("DB_URL", "postgres://second"), ("NEW_TOKEN", "tok en 42")]
    for name, value in checks:
        j.expect_equal(s.value(PROJECT, name), value, name)


STEPS = [
    ("on a brand-new first start kelto reports what the window did", import_on_first_start),
    ("setup skipped, the application quits", finish_setup_and_quit),
    ("with none running kelto starts the application; Import stores", import_with_none_running),
    ("with one running the preview adds, overwrites, skips; Import stores", import_with_one_running),
]

if __name__ == "__main__":
    j.run_steps("import", STEPS)
