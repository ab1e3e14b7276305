// The file review's views on the offscreen platform: the preview sheet and the File Changes tab
// with its review and alert.

#include "app/filechanges/views/FileChangesView.h"
#include "app/filechanges/views/DiffLineRow.h"
#include "app/filechanges/views/FileChangeRowDelegate.h"
#include "app/filechanges/views/FileChangesListModel.h"
#include "app/filechanges/views/FilePreviewSheet.h"
#include "app/filechanges/views/FileReviewPresenter.h"
#include "app/filechanges/views/FileReviewSheets.h"
#include "app/model/DisplayPath.h"
#include "kit/EmptyState.h"
#include "tests/app/filechanges/FileChangesFixture.h"
#include "tests/app/support/AccessibilityGaps.h"

#include <QAccessible>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace orrindel::testing {
namespace {

// The rows live inside the scroll area's content widget, and findChildren looks through it at any
// depth.
QList<DiffLineRow*> rowsOf(FilePreviewSheet& sheet) {
    return sheet.diffBox()->widget()->findChildren<DiffLineRow*>();
}

TEST(FilePreviewSheetTest, ShowsTheFileTheActionAndTheDiff) {
    std::string before;
    for (int i = 1; i <= 12; ++i)
        before += "line " + std::to_string(i) + "\n";
    std::string after = before;
    after.replace(after.find("line 6\n"), 7, "line six\n\n");
    FilePreviewSheet sheet(
        planFor(accountHome() / ".zshrc", before, after), QStringLiteral("Add to PATH"), [] {},
        [] {});
    EXPECT_EQ(sheet.titleLabel()->text(), QStringLiteral("Change ~/.zshrc?"));
    // Nothing is added yet: the sheet says what approving does.
    EXPECT_EQ(sheet.actionLabel()->text(), QStringLiteral("Adds ~/.local/bin to your PATH."));
    EXPECT_EQ(sheet.confirmButton()->text(), QStringLiteral("Add to PATH"));
    EXPECT_FALSE(sheet.invisibleNote());
    sheet.show();
    // Each gap is reported as its own failure, so one run names them all.
    for (const std::string& gap : accessibilityGaps(&sheet))
        ADD_FAILURE() << gap;
    // The diff, a Tab stop, is a document to read, named for what it holds.
    QAccessibleInterface* diff = QAccessible::queryAccessibleInterface(sheet.diffBox());
    ASSERT_TRUE(diff);
    EXPECT_EQ(diff->role(), QAccessible::Document);
    EXPECT_EQ(diff->text(QAccessible::Name), QStringLiteral("Changes"));
    EXPECT_TRUE(diff->state().readOnly);
    QStringList markers;
    for (auto* row : rowsOf(sheet))
        markers << row->markerLabel()->text();
    // U+2212 is the minus sign, so a row marked with a plain hyphen would not match.
    EXPECT_TRUE(markers.contains(QString(QChar(0x2212))));
    EXPECT_TRUE(markers.contains(QStringLiteral("+")));
    EXPECT_TRUE(markers.contains(QString(QChar(0x22EF))));
    // The empty added line still has a row of full height.
    sheet.show();
    for (auto* row : rowsOf(sheet))
        EXPECT_GE(row->height(), row->textLabel()->fontMetrics().height());
    // The box has to stay within both bounds: a diff must not stretch the sheet without limit, nor
    // shrink to a sliver.
    EXPECT_LE(sheet.diffBox()->height(), 420);
    EXPECT_GE(sheet.diffBox()->height(), 200);
}

TEST(FilePreviewSheetTest, ANewFileSaysSoAndAnInvisibleChangeIsNamed) {
    // No content before means the file doesn't exist yet, which adds the second sentence to the
    // action text.
    FilePreviewSheet created(
        planFor("/etc/orrindel-test", std::nullopt, "a\n"), QStringLiteral("Add"), [] {}, [] {});
    EXPECT_EQ(created.titleLabel()->text(), QStringLiteral("Change /etc/orrindel-test?"));
    EXPECT_EQ(created.actionLabel()->text(),
              QStringLiteral("Adds ~/.local/bin to your PATH. This creates the file."));
    EXPECT_FALSE(created.invisibleNote());

    // The note follows the plan's own test.
    const auto plan = planFor(accountHome() / "x", "a\n", "a");
    FilePreviewSheet visible(
        plan, QStringLiteral("Undo"), [] {}, [] {});
    // The two contents differ only in the final newline. Either answer passes; the test fails when
    // the sheet and the plan disagree.
    EXPECT_EQ(visible.invisibleNote() != nullptr, plan.differsOnlyInvisibly());
}

TEST(FilePreviewSheetTest, SaysWhatApprovingDoesBeforeAnythingIsDone) {
    // A leading "Added", "Undid:" or "Restored" turns into the present tense and the rest stays as
    // it is, so the "Added" after "Undid:" is kept. Text with no such start only gains a full
    // stop.
    const struct {
        const char* action;
        const char* shown;
    } cases[] = {
        {"Added Orrindel instructions for agents", "Adds Orrindel instructions for agents."},
        {"Undid: Added ~/.local/bin to your PATH", "Undoes: Added ~/.local/bin to your PATH."},
        {"Restored the copy saved as \"Found\"", "Restores the copy saved as \"Found\"."},
        {"Something else", "Something else."},
    };
    for (const auto& c : cases) {
        auto plan = planFor(accountHome() / ".zshrc", "a\n", "b\n");
        // Replaces the action planFor gave, so that each case depends on its own text alone.
        plan.action = c.action;
        EXPECT_EQ(FilePreviewSheet::actionText(plan).toStdString(), c.shown);
    }
}

class FileChangesViewTest : public FileChangesFixture {
  public:
    // Builds the view on the first call and returns the same one afterwards. A test can therefore
    // make the model and fill the history first, and the view then opens on that state.
    FileChangesView& view() {
        if (!view_) {
            view_ = std::make_unique<FileChangesView>(
                area(), [this](const std::filesystem::path& file) { shown.push_back(file); });
            view_->resize(640, 480);
            view_->show();
        }
        return *view_;
    }
    // The row buttons are rectangles within the list, not widgets of their own, so the click goes
    // to the list's viewport at the middle of the rectangle.
    void click(const QRect& rect) {
        QTest::mouseClick(view().list()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Null while no sheet is open, and also when the open sheet is of another type; callers check
    // sheetShown before they use it.
    FilePreviewSheet* sheet() {
        return qobject_cast<FilePreviewSheet*>(view().presenter()->sheet());
    }
    // Waits instead of checking once, because the sheet need not be visible as soon as the click
    // returns.
    bool sheetShown() {
        return waitFor([this] { return sheet() && sheet()->isVisible(); });
    }

    // As a member of the derived class, the view is destroyed before the members of the base
    // fixture.
    std::unique_ptr<FileChangesView> view_;
    std::vector<std::filesystem::path> shown;
};

TEST_F(FileChangesViewTest, EmptyHistoryShowsOnlyTheEmptyState) {
    makeModel();
    EXPECT_FALSE(view().showsList());
    EXPECT_EQ(view().emptyState()->titleLabel()->text(), QStringLiteral("No File Changes"));
    EXPECT_FALSE(view().legacyNote()->isVisible());
}

TEST_F(FileChangesViewTest, TwoChangesOfOneFileSoundDifferent) {
    makeModel();
    const auto file = inHome(".bashrc");
    model->history().record(file.string(), "Added the PATH line", std::nullopt, toBytes("a\n"),
                            std::nullopt, std::nullopt, clock->now());
    model->history().record(file.string(), "Added completion", std::nullopt, toBytes("b\n"),
                            std::nullopt, std::nullopt, clock->now());
    ASSERT_EQ(view().rows()->rowCount(), 2);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view().list());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 2);
    const QString path = QString::fromStdString(displayPath(file));
    QStringList names{list->child(0)->text(QAccessible::Name),
                      list->child(1)->text(QAccessible::Name)};
    // Sorted so that the test doesn't depend on the row order. "Added completion" then comes
    // first, as "c" sorts before "t".
    names.sort();
    EXPECT_EQ(names, (QStringList{path + ", Added completion", path + ", Added the PATH line"}));
    EXPECT_EQ(view().rows()->index(0).data().toString(), path) << "the row shows the path alone";
}

TEST_F(FileChangesViewTest, UndoIsReviewedInSettingsAndPutsTheBytesBack) {
    makeModel();
    const auto file = addedInstructions();
    ASSERT_TRUE(view().showsList());
    // One row now; the count at the end of the test is compared with this.
    ASSERT_EQ(view().rows()->rowCount(), 1);
    EXPECT_EQ(view().rows()->index(0).data().toString(), QString::fromStdString(displayPath(file)));
    EXPECT_EQ(view().rows()->index(0).data(FileChangesListModel::actionTitleRole).toString(),
              QStringLiteral("Undo"));

    click(view().undoButtonRect(0));
    ASSERT_TRUE(sheetShown());
    EXPECT_EQ(sheet()->confirmButton()->text(), QStringLiteral("Undo"));
    QTest::mouseClick(sheet()->confirmButton(), Qt::LeftButton);
    // Read straight after the click: confirming has written the file by the time the click
    // returns, while the alert below has to be waited for.
    EXPECT_EQ(read(file), "# Mine");
    ASSERT_TRUE(waitFor([this] { return view().alertBox() && view().alertBox()->isVisible(); }));
    // Settings' alerts read as the window's do: the title, then the message, beside the icon.
    EXPECT_EQ(view().alertBox()->text(), QStringLiteral("Undo"));
    EXPECT_EQ(view().alertBox()->informativeText(), QStringLiteral("~/.claude/CLAUDE.md: updated"));
    EXPECT_EQ(view().alertBox()->icon(), QMessageBox::Information);
    EXPECT_EQ(view().alertBox()->textFormat(), Qt::PlainText);
    EXPECT_EQ(accessibilityGaps(view().alertBox()), std::vector<std::string>{});
    view().alertBox()->defaultButton()->click();
    // Closing the box must also clear the alert it was made from, or the area would still hold an
    // alert the user has dismissed.
    EXPECT_FALSE(area().settingsAlert());
    // The undo is itself recorded as a change, so the list grows from one row to two and doesn't
    // lose the row that was undone.
    EXPECT_TRUE(waitFor([this] { return view().rows()->rowCount() == 2; }));
}

TEST_F(FileChangesViewTest, ButtonsRefuseWhileAReviewIsOpenOrNoCopyWasSaved) {
    makeModel();
    addedInstructions();
    // This file has content of its own, so adding the instructions stops at a review of it and
    // leaves that review open for the clicks below.
    write(inHome(".codex/AGENTS.md"), "# Theirs\n");
    area().addAgentInstructions();
    ASSERT_TRUE(area().hasFileReviewOpen());
    view();
    click(view().undoButtonRect(0));
    // The click on Undo was refused: no review moved to settings, and the edit at the front is
    // still the one that was waiting.
    EXPECT_FALSE(area().reviewsInSettings());
    EXPECT_EQ(area().pendingFileEdits().front().title, "Codex");
    // Showing the saved copy is not a change, so it still works.
    click(view().showButtonRect(0));
    ASSERT_EQ(shown.size(), 1u);
    // The path is that of the copy in the history, not of the file in the user's home.
    EXPECT_EQ(shown[0], model->history().beforeURL(area().fileHistory().front()));
}

TEST_F(FileChangesViewTest, ShowingTheSavedCopyWithNoFileManagerSaysSoInTheAlert) {
    makeModel();
    addedInstructions();
    // Precondition: without a saved copy the Show button does nothing, and the wait for the alert
    // below would fail for the wrong reason.
    ASSERT_TRUE(area().fileHistory().front().beforeSHA256) << "a copy was saved, to be shown";
    // The desktop's own way to show a file, with nothing on this platform to show it.
    FileChangesView desktops(area());
    desktops.resize(640, 480);
    desktops.show();
    QTest::mouseClick(desktops.list()->viewport(), Qt::LeftButton, {},
                      desktops.showButtonRect(0).center());
    ASSERT_TRUE(waitFor([&] { return desktops.alertBox() && desktops.alertBox()->isVisible(); }));
    EXPECT_EQ(desktops.alertBox()->text(), "Orrindel couldn't open a file manager.");
    EXPECT_EQ(desktops.alertBox()->informativeText(), "");
}

TEST_F(FileChangesViewTest, AFindingOffersRestoreAndACreatedFileHasNoCopyToShow) {
    makeModel();
    // Has content after but none before, so the change created the file and there is no earlier
    // copy to show.
    model->history().record(inHome("created").string(), "Added something", std::nullopt,
                            toBytes("new\n"), std::nullopt, std::nullopt, clock->now());
    // The other way round: content before and none after. Such an entry is a finding and offers
    // Restore in place of Undo.
    model->history().record(inHome("found").string(), "Found after writing", toBytes("part"),
                            std::nullopt, std::nullopt, std::nullopt, clock->now());
    view();
    ASSERT_EQ(view().rows()->rowCount(), 2);
    // The order of the two rows isn't assumed. The path tells which is the finding, and with two
    // rows 1 - found is the other one.
    int found = view().rows()->index(0).data().toString().endsWith("found") ? 0 : 1;
    EXPECT_EQ(view().rows()->index(found).data(FileChangesListModel::actionTitleRole).toString(),
              QStringLiteral("Restore"));
    EXPECT_TRUE(view()
                    .rows()
                    ->index(found)
                    .data(FileChangesListModel::subtitleRole)
                    .toString()
                    .endsWith(QStringLiteral(". Orrindel didn't write this. Restoring puts it "
                                             "back as found, which may be incomplete.")));
    click(view().showButtonRect(1 - found));
    // The click on the created file's row did nothing, as the list of shown paths is still empty.
    EXPECT_TRUE(shown.empty());
    click(view().undoButtonRect(found));
    ASSERT_TRUE(sheetShown());
    EXPECT_EQ(sheet()->confirmButton()->text(), QStringLiteral("Restore These Bytes"));
}

TEST_F(FileChangesViewTest, OldCopiesOnDiskShowTheLegacyNote) {
    makeModel();
    write(inHome(".zshrc"), "mine\n");
    write(inHome(".zshrc.orrindel-bak"), "older\n");
    area().importLegacyCopies();
    EXPECT_TRUE(view().showsList());
    // Importing leaves the copy on disk, so the note still has something to point to.
    EXPECT_TRUE(view().legacyNote()->isVisible());
    std::filesystem::remove(inHome(".zshrc.orrindel-bak"));
    // The copy was removed behind the model's back; showing the view again must bring the note in
    // line with the disk.
    view().hide();
    view().show();
    EXPECT_FALSE(view().legacyNote()->isVisible());
}

} // namespace
} // namespace orrindel::testing

namespace orrindel::testing {
namespace {

TEST_F(FileChangesViewTest, WindowsLeaveTheReviewOfAnUndoToSettings) {
    makeModel();
    addedInstructions();
    area().undoFileChange(area().fileHistory().front());
    // The undo is under review, but as one for settings, so a window must get no request for it.
    EXPECT_FALSE(fileReviewRequest(area()));
    // Ends the undo's review, together with its summary and alert, before the next one starts.
    // Otherwise the request checked below could not be told from what the undo left behind.
    area().skipPendingFileEdit();
    area().showFileEditSummary();
    write(inHome(".codex/AGENTS.md"), "# Theirs\n");
    area().setSettingsAlert(std::nullopt);
    area().addAgentInstructions();
    ASSERT_TRUE(fileReviewRequest(area()));
    QWidget window;
    // Declared after its parent window, so it is destroyed first. In the other order the window
    // would delete its child and the pointer would delete it again.
    std::unique_ptr<QDialog> sheet(makeFileReviewSheet(area(), &window));
    auto* preview = qobject_cast<FilePreviewSheet*>(sheet.get());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->confirmButton()->text(), QStringLiteral("Add Instructions"));
    preview->confirmButton()->click();
    // No presenter runs this sheet, so the test itself reports that it has gone. The summary then
    // lands in the model's alert, as this review belongs to a window.
    fileReviewSheetGone(area());
    // addedInstructions had already handled the first file, so only the second one counts as
    // added.
    EXPECT_EQ(model->alert()->message, "Claude Code: already up to date\nCodex: added");
}

} // namespace
} // namespace orrindel::testing
