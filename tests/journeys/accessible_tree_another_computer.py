"""The accessible tree of setting up another computer, as a screen reader meets it: every step's
page, the page that waits for the secrets, and the restore window it opens. Every state must
offer a name for each control the keyboard reaches, a label's own text as its name, and nothing
hidden as showing."""

import accessibility as a11y
import journey as j


def another_computer(s, shared):
    """Setting up another computer, in a settings folder of its own: every step's page and the
    restore window the waiting page opens."""
    app = s.start_app(env={"XDG_CONFIG_HOME": s.path("another-computer")})
    app.press("I Use It on Another Computer")
    for _ in range(4):
        if app.find_now("push button", "Restore from Backup\u2026") is not None:
            break
        app.find(contains="Step ")
        a11y.expect_no_gaps(app, "a setup step")
        app.press("Skip This Step")
        j.wait_for(
            lambda: app.find_now("push button", "Restore from Backup\u2026") is not None
            or app.find_now("push button", "Skip This Step") is not None,
            "the next step",
        )
    app.find("push button", "Restore from Backup\u2026")
    a11y.expect_no_gaps(app, "waiting for secrets")
    app.press("Restore from Backup\u2026")
    sheet = app.find("dialog", "Restore from Backup")
    a11y.expect_no_gaps(app, "the restore window", a11y.window_of(app, sheet))
    a11y.expect_no_child_past_the_end(app, a11y.window_of(app, sheet), "the restore window")
    # The chosen file reads as what it shows, not only as its caption.
    app.find("label", "None chosen", within=sheet)
    app.find("password text", "Backup password", within=sheet)
    app.press("Cancel", within=sheet)
    app.gone("dialog", "Restore from Backup")
    app.signal(j.signal.SIGTERM)
    app.wait_ended()


j.run_steps(
    "Setting up another computer offers a full accessible tree",
    [
        ("setting up another computer, up to the restore window", another_computer),
    ],
)
