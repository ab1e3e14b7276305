/*
 * Drives the review queue as a user would: a request opens a list of planned edits, each is
 * confirmed or skipped in turn, and each outcome becomes one line of a summary. Planning leaves
 * the disk alone; a confirmation writes and adds to the file history. Once the queue is empty the
 * summary waits until `showFileEditSummary()` turns it into an alert, in the main window or in
 * Settings. Until then the review counts as open, and other file changes are refused with a note.
 * A table test at the start covers the verbs used in the summary lines.
 */
#include "app/filechanges/FileEditVerb.h"
#include "app/filechanges/FileReviewRequest.h"
#include "app/sheets/SheetsModel.h"
#include "core/files/AgentInstructions.h"
#include "core/files/FileEdit.h"
#include "tests/app/filechanges/FileChangesFixture.h"

namespace orrindel::testing {
namespace {

// The path is just a label here, since these plans are compared and not applied. Without `current`
// the plan stands for a file that doesn't exist yet.
FileEditPlan planOf(std::optional<std::string> current, std::string next,
                    std::optional<MarkedBlock::Markers> markers = std::nullopt) {
    FileEditPlan plan;
    plan.file = plan.target = "/home/a/.zshrc";
    if (current)
        plan.current = toBytes(*current);
    plan.newBytes = toBytes(next);
    plan.markers = std::move(markers);
    return plan;
}

// A new file or text put after the old bytes is "added". With markers, a start marker on a line of
// its own in the old text makes it "updated", even where the end marker is missing. Other changes
// to the old bytes are "replaced".
TEST(FileEditVerb, NamesWhatTheWriteDid) {
    const MarkedBlock::Markers marks{"# s", "# e"};
    struct Case {
        FileEditPlan plan;
        std::string verb;
    } cases[] = {
        {planOf(std::nullopt, "new\n"), "added"},
        {planOf("a\n", "a\nb\n"), "added"},
        {planOf("a\n# s\nx\n# e\n", "a\n# s\ny\n# e\n", marks), "updated"},
        {planOf("a\n# s\n", "a\n# s\nb\n", marks), "updated"},
        // A marker that is only part of a line is not the block.
        {planOf("a # s\n", "b\n", marks), "replaced"},
        {planOf("a\n", "b\n"), "replaced"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileEditVerb(c.plan), c.verb) << c.plan.newBytes.size();
}

class FileReviewQueue : public FileChangesFixture {
  public:
    // An edit that appends a line to a file in the home folder.
    PendingFileEdit appendEdit(const std::string& name, const std::string& title) {
        // The plan captures the file as it is now. Two edits made for one file therefore start
        // from the same bytes, and writing the first makes the second out of date.
        const auto file = inHome(name);
        PendingFileEdit edit;
        edit.id = QUuid::createUuid();
        edit.plan = FileEdit::plan(file, "Test change", std::nullopt,
                                   [](const std::optional<Bytes>& current) {
                                       // A missing file counts as empty: `x\n` becomes
                                       // `x\nmore\n`, and no file becomes `more\n`.
                                       Bytes next = current.value_or(Bytes{});
                                       const Bytes line = toBytes("more\n");
                                       next.insert(next.end(), line.begin(), line.end());
                                       return next;
                                   });
        edit.title = title;
        edit.confirmTitle = "Apply";
        return edit;
    }
    void open(std::vector<PendingFileEdit> edits, std::optional<std::string> intro = {}) {
        area().openFileReview(FileReviewRequest{
            .title = "Review", .intro = std::move(intro), .edits = std::move(edits)});
    }
};

TEST_F(FileReviewQueue, AStaleIdDoesNothingAndNoIdHandlesTheFirst) {
    makeModel();
    write(inHome("one"), "x\n");
    open({appendEdit("one", "One"), appendEdit("two", "Two")});
    const QUuid first = firstEdit().id;

    // Fresh ids match nothing in the queue, so neither call may touch the edit at the front.
    area().confirmPendingFileEdit(QUuid::createUuid());
    area().skipPendingFileEdit(QUuid::createUuid());
    EXPECT_EQ(area().pendingFileEdits().size(), 2u);
    EXPECT_EQ(read(inHome("one")), "x\n");

    // The first call writes "One" and moves "Two" to the front. The repeated call still carries
    // the id of "One", so it must not confirm "Two" unseen.
    area().confirmPendingFileEdit(first);
    // A second click on the same sheet finds another edit first.
    area().confirmPendingFileEdit(first);
    EXPECT_EQ(read(inHome("one")), "x\nmore\n");
    ASSERT_EQ(area().pendingFileEdits().size(), 1u);
    // Without an id the call takes the edit at the front, now "Two".
    area().skipPendingFileEdit();
    EXPECT_FALSE(std::filesystem::exists(inHome("two")));
    ASSERT_TRUE(area().fileEditSummary());
    EXPECT_EQ(area().fileEditSummary()->message, "One: added\nTwo: skipped");
    // A skipped edit leaves no entry; the one entry is the write of "One".
    EXPECT_EQ(area().fileHistory().size(), 1u);
}

// Without edits there is nothing to review, so the summary is ready at once. A blank line
// separates intro and lines only when both are there: `I` with `a` and `b` gives `I\n\na\nb`.
TEST_F(FileReviewQueue, SummaryJoinsIntroAndLines) {
    makeModel();
    open({}, std::string("Intro."));
    EXPECT_EQ(area().fileEditSummary()->message, "Intro.");
    area().openFileReview({.title = "T", .lines = {"a", "b"}});
    EXPECT_EQ(area().fileEditSummary()->message, "a\nb");
    area().openFileReview({.title = "T", .intro = "I", .lines = {"a", "b"}});
    EXPECT_EQ(area().fileEditSummary()->title, "T");
    EXPECT_EQ(area().fileEditSummary()->message, "I\n\na\nb");
    // Opening the next request replaces the intro and lines of the one before it; nothing carries
    // over.
    area().openFileReview({.title = "T"});
    EXPECT_EQ(area().fileEditSummary()->message, "");
    EXPECT_TRUE(area().fileEditResults().empty());
    EXPECT_FALSE(area().fileEditIntro());
}

TEST_F(FileReviewQueue, AFailedWriteIsALineAndTheRestOfTheQueueStays) {
    makeModel();
    write(inHome("one"), "x\n");
    open({appendEdit("one", "One"), appendEdit("two", "Two")});
    // The plan was made from `x\n`. Changing the file before the confirmation makes the plan
    // stale, and the write must fail rather than overwrite the newer text.
    write(inHome("one"), "changed meanwhile\n");
    area().confirmPendingFileEdit();
    EXPECT_EQ(read(inHome("one")), "changed meanwhile\n");
    ASSERT_EQ(area().fileEditResults().size(), 1u);
    EXPECT_TRUE(area().fileEditResults()[0].starts_with("One: failed ("))
        << area().fileEditResults()[0];
    // "Two" is for another file and stays in the queue for review.
    EXPECT_EQ(area().pendingFileEdits().size(), 1u);
}

// Four edits are planned while `f` holds `x\n`. Writing the first leaves the other three with old
// bytes, so each is planned again through its `replan` before it can be shown.
TEST_F(FileReviewQueue, ReplanningKeepsOrderDropsUpToDateAndFailedEdits) {
    makeModel();
    write(inHome("f"), "x\n");
    auto written = appendEdit("f", "Written");
    auto same = appendEdit("f", "Same file");
    // A new plan whose current and new bytes are equal has nothing to write, so the edit leaves
    // the queue with an "already up to date" line.
    same.replan = [plan = written.plan] {
        FileEditPlan fresh = plan;
        fresh.current = fresh.newBytes;
        return fresh;
    };
    auto failing = appendEdit("f", "Failing");
    // A plan that can't be made drops its own edit, with the exception's text in the line, and
    // doesn't stop the ones behind it.
    failing.replan = []() -> FileEditPlan { throw std::runtime_error("it went away"); };
    auto moving = appendEdit("f", "Moving");
    // Plans from the file as it is by then, so `current` becomes `x\nmore\n`. Only the plan is
    // taken over; the title stays "Moving".
    moving.replan = [this] { return appendEdit("f", "ignored").plan; };
    const QUuid movingID = moving.id;
    auto other = appendEdit("g", "Other");
    const QUuid otherID = other.id;
    open({written, same, failing, moving, other});

    area().confirmPendingFileEdit();
    EXPECT_EQ(area().fileEditResults(),
              (std::vector<std::string>{"Written: added", "Same file: already up to date",
                                        "Failing: failed (it went away)"}));
    ASSERT_EQ(area().pendingFileEdits().size(), 2u);
    EXPECT_EQ(area().pendingFileEdits()[0].title, "Moving");
    // The new plan gets a new id, so a click meant for the old one matches nothing. The edit for
    // `g` isn't affected by the write and keeps its id.
    EXPECT_NE(area().pendingFileEdits()[0].id, movingID);
    EXPECT_EQ(area().pendingFileEdits()[0].plan.current, toBytes("x\nmore\n"));
    EXPECT_EQ(area().pendingFileEdits()[1].id, otherID);
}

// While an edit is pending, a refusal is added to the results at once, which puts it before the
// later "One: skipped". Once the summary is waiting, a refusal goes after it, behind a blank line.
TEST_F(FileReviewQueue, RefusalNotesJoinTheOpenReview) {
    makeModel();
    open({appendEdit("one", "One")});
    EXPECT_TRUE(area().refuseWhileFileChangeOpen("Copy Setup Prompt for Other Agents"));
    EXPECT_EQ(area().fileEditResults().back(),
              "Copy Setup Prompt for Other Agents wasn't started because another change was "
              "still open for review. Choose it again from the Setup menu.");
    area().skipPendingFileEdit();
    // A summary waits: the note goes after it.
    EXPECT_TRUE(area().refuseWhileReviewOpen("Undo", "in Settings > File Changes"));
    EXPECT_EQ(area().fileEditSummary()->message,
              "Copy Setup Prompt for Other Agents wasn't started because another change was "
              "still open for review. Choose it again from the Setup menu.\nOne: skipped\n\nUndo "
              "wasn't started because another change was still open for review. Choose it "
              "again in Settings > File Changes.");
    // Showing the summary ends the review, and from here the same request is no longer refused.
    area().showFileEditSummary();
    EXPECT_EQ(model->alert()->title, "Review");
    EXPECT_FALSE(area().hasFileReviewOpen());
    EXPECT_FALSE(area().refuseWhileFileChangeOpen("Install kelto Command"));
}

// No review is open, so there is no summary to carry the note; the refusal has to be an alert of
// its own.
TEST_F(FileReviewQueue, AnotherSheetRefusesWithAnAlert) {
    makeModel();
    model->sheets().setShowingTurnOnBackups(true);
    EXPECT_TRUE(area().refuseWhileFileChangeOpen("Install kelto Command"));
    EXPECT_EQ(model->alert()->title, "Install kelto Command wasn't started");
    EXPECT_EQ(model->alert()->message, "Another change was still open. Finish or close it, then "
                                       "choose it again from the Setup menu.");
}

// `inSettings` decides which window gets the alert. The main window must stay without one, and the
// summary is used up by being shown.
TEST_F(FileReviewQueue, TheSummaryGoesToTheWindowOfTheReview) {
    makeModel();
    area().openFileReview({.inSettings = true, .title = "Undo", .lines = {"x"}});
    area().showFileEditSummary();
    EXPECT_EQ(area().settingsAlert()->message, "x");
    EXPECT_FALSE(model->alert());
    EXPECT_FALSE(area().fileEditSummary());
}

// The identity of an edit's sheet is its id in upper case without braces. The PATH check wins even
// while an edit is pending.
TEST_F(FileReviewQueue, FileReviewItemShowsThePathCheckFirst) {
    makeModel();
    EXPECT_FALSE(area().fileReviewItem());
    open({appendEdit("one", "One")});
    EXPECT_EQ(area().fileReviewItem()->identity(),
              firstEdit().id.toString(QUuid::WithoutBraces).toUpper().toStdString());
    area().setShowsPathCheck(true);
    EXPECT_EQ(area().fileReviewItem()->identity(), "checking-path");
}

TEST_F(FileReviewQueue, AgentInstructionsAreAddedAndUndoneByteExact) {
    makeModel();
    const auto file = inHome(".claude/CLAUDE.md");
    // There is no newline at the end, so an undo that added one would show in the last comparison.
    write(file, "# Mine");
    area().addAgentInstructions();
    ASSERT_EQ(area().pendingFileEdits().size(), 1u);
    EXPECT_EQ(firstEdit().confirmTitle, "Add Instructions");
    EXPECT_EQ(firstEdit().title, "Claude Code");
    area().confirmPendingFileEdit(firstEdit().id);
    area().showFileEditSummary();
    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->title, "Agent instructions");
    EXPECT_EQ(model->alert()->message, "Claude Code: added");
    EXPECT_NE(read(file), "# Mine");

    ASSERT_EQ(area().fileHistory().size(), 1u);
    // An undo is itself a reviewed edit, opened in Settings, and changes nothing until it is
    // confirmed.
    area().undoFileChange(area().fileHistory().front());
    ASSERT_EQ(area().pendingFileEdits().size(), 1u);
    EXPECT_TRUE(area().reviewsInSettings());
    EXPECT_EQ(firstEdit().confirmTitle, "Undo");
    EXPECT_EQ(firstEdit().title, "~/.claude/CLAUDE.md");
    area().confirmPendingFileEdit(firstEdit().id);
    EXPECT_EQ(read(file), "# Mine");
    area().showFileEditSummary();
    EXPECT_EQ(area().settingsAlert()->title, "Undo");
    EXPECT_EQ(area().settingsAlert()->message, "~/.claude/CLAUDE.md: updated");
    // The undo was written through the history too, so it has its own entry next to the first.
    EXPECT_EQ(area().fileHistory().size(), 2u);
}

// Both agents are found, but neither file needs a change. The review has no edits, so its summary
// is shown directly as an alert.
TEST_F(FileReviewQueue, AnAgentFileWithTheSectionIsUpToDateWithoutASheet) {
    makeModel();
    write(inHome(".claude/CLAUDE.md"), AgentInstructions::section() + "\n");
    std::filesystem::create_directories(inHome(".codex"));
    write(inHome(".codex/AGENTS.md"), AgentInstructions::section() + "\n");
    area().addAgentInstructions();
    EXPECT_TRUE(area().pendingFileEdits().empty());
    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->message,
              "Claude Code: already up to date\nCodex: already up to date");
}

// No agent folder is made in this home, so there is nothing to plan and the alert must not leave a
// review open.
TEST_F(FileReviewQueue, NoAgentsGivesTheAlertAndNoReview) {
    makeModel();
    area().addAgentInstructions();
    EXPECT_EQ(model->alert()->title, "No supported agents found");
    EXPECT_FALSE(area().hasFileReviewOpen());
}

TEST_F(FileReviewQueue, SetupPromptIsCopiedPlainUnlessAReviewIsOpen) {
    makeModel();
    open({appendEdit("one", "One")});
    // A refused copy must leave the clipboard as it was, not just return false.
    EXPECT_FALSE(area().copySetupPrompt());
    EXPECT_FALSE(clipboard->text());
    area().skipPendingFileEdit();
    area().showFileEditSummary();
    EXPECT_TRUE(area().copySetupPrompt());
    EXPECT_EQ(clipboard->text(), QString::fromStdString(AgentInstructions::setupPrompt()));
    // The prompt is ordinary text, so it is copied without the concealed mark.
    EXPECT_FALSE(clipboard->concealed());
    EXPECT_EQ(model->alert()->title, "Setup prompt copied");
    // Copied from the menu, the setup's step stays open; its own button marks it.
    EXPECT_FALSE(settings->boolean(QStringLiteral("onboardingSetupPromptCopied")));
}

} // namespace
} // namespace orrindel::testing
