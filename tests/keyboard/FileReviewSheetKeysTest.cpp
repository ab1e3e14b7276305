// The sheets that review a change to a file, on the display: the preview closes on Escape
// (nothing written) and confirms on Return; the PATH check's sheet cancels the check on Escape
// and stays until its presenter closes it.

#include "app/common/WindowPresentations.h"
#include "app/filechanges/views/FileChangesView.h"
#include "app/filechanges/views/FilePreviewSheet.h"
#include "app/filechanges/views/FileReviewPresenter.h"
#include "app/filechanges/views/FileReviewSheets.h"
#include "app/filechanges/views/PathCheckSheet.h"
#include "app/model/DisplayPath.h"
#include "kit/ReturnPressesButton.h"
#include "tests/app/filechanges/FileChangesFixture.h"
#include "tests/keyboard/Keys.h"

#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace orrindel::testing {
namespace {

// Shows `window` and waits until the display made it the active one.
bool shownActive(QWidget* window) {
    // The wait comes last because activation is only a request to the window system. The result is
    // false if the window never becomes active, so callers check it before sending keys.
    window->show();
    window->activateWindow();
    return becomesActive(window);
}

class FilePreviewSheetKeys : public ::testing::Test {
  protected:
    kit::ReturnPressesButton returnKey;
};

// Both sheets count into the same two variables, so the second half starts with cancelled already
// at 1.
TEST_F(FilePreviewSheetKeys, ClosesOnlyThroughItsButtonsOrEscape) {
    int confirmed = 0;
    int cancelled = 0;
    auto plan = planFor(accountHome() / ".zshrc", "a\n", "a\nb\n");
    FilePreviewSheet escape(
        plan, "Add", [&] { ++confirmed; }, [&] { ++cancelled; });
    ASSERT_TRUE(shownActive(&escape));
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(escape.isVisible());
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(confirmed, 0);

    FilePreviewSheet enter(
        plan, "Add", [&] { ++confirmed; }, [&] { ++cancelled; });
    ASSERT_TRUE(shownActive(&enter));
    pressKey(Qt::Key_Return);
    EXPECT_FALSE(enter.isVisible());
    EXPECT_EQ(confirmed, 1);
    // Still 1 from the first sheet; 2 would mean that Return cancelled as well as confirmed.
    EXPECT_EQ(cancelled, 1);
}

class PathCheckSheetKeys : public ::testing::Test {};

// Unlike the preview, this sheet only reports Escape through its callback. It stays visible until
// close() is called from outside.
TEST_F(PathCheckSheetKeys, EscapeCancelsTheCheckAndItsPresenterClosesIt) {
    int cancelled = 0;
    PathCheckSheet sheet([&] { ++cancelled; });
    ASSERT_TRUE(shownActive(&sheet));
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(sheet.isVisible());
    sheet.close();
    EXPECT_FALSE(sheet.isVisible());
}

// The File Changes tab on the display, reviewing in its own sheets.
class FileReviewKeys : public FileChangesFixture {
  protected:
    // Built on first use because it needs area(), and the tests call makeModel() in their own
    // bodies. Call makeModel() before view() or sheet().
    FileChangesView& view() {
        if (!view_) {
            view_ = std::make_unique<FileChangesView>(area(), [](const std::filesystem::path&) {});
            view_->resize(640, 480);
            // EXPECT and not ASSERT, because ASSERT can only be used in functions that return
            // void.
            EXPECT_TRUE(shownActive(view_.get()));
        }
        return *view_;
    }
    FilePreviewSheet* sheet() {
        // Null while no sheet is up or when the sheet is of another type. Calling this also
        // creates the view if there is none yet.
        return qobject_cast<FilePreviewSheet*>(view().presenter()->sheet());
    }
    // The view refers to area(), so it goes before the fixture takes the model down.
    void TearDown() override { view_.reset(); }

    std::unique_ptr<FileChangesView> view_;
    kit::ReturnPressesButton returnKey;
};

TEST_F(FileReviewKeys, EscapeInTheReviewOfAFileEditedByOthersLeavesIt) {
    makeModel();
    const auto file = addedInstructions();
    // The extra line makes the file differ from what was recorded, which is what turns the confirm
    // button into "Restore Anyway".
    write(file, read(file) + "\nsomeone else's line\n");
    // Item views take mouse events on their viewport, so the click is sent there and not to the
    // list itself.
    QTest::mouseClick(view().list()->viewport(), Qt::LeftButton, {},
                      view().undoButtonRect(0).center());
    ASSERT_TRUE(eventually([this] { return sheet() && QApplication::activeWindow() == sheet(); }));
    EXPECT_EQ(sheet()->confirmButton()->text(), QStringLiteral("Restore Anyway"));
    pressKey(Qt::Key_Escape);
    EXPECT_NE(read(file), "# Mine");
    // The alert is awaited first because the next line dereferences the optional.
    EXPECT_TRUE(eventually([this] { return area().settingsAlert().has_value(); }));
    EXPECT_EQ(area().settingsAlert()->message, "~/.claude/CLAUDE.md: skipped");
}

TEST_F(FileReviewKeys, ThePathCheckSheetComesLateAndEscapeCancelsTheCheck) {
    std::mutex lock;
    std::condition_variable released;
    // Guarded by lock. The runner blocks until this is false, which keeps the check unfinished
    // while the sheet is tested.
    bool held = true;
    appExecutable = inHome("app/orrindel");
    write(*appExecutable, "#!/bin/sh\n");
    // Set before makeModel() so that it is in place when the model is built. It has to run off the
    // test's thread, since the test releases it only after the sheet has come and gone.
    shellRunner = [&](const std::string&, const std::vector<std::string>&,
                      const std::map<std::string, std::string>&) {
        std::unique_lock guard(lock);
        released.wait(guard, [&] { return !held; });
        return std::optional<std::string>("ORRINDEL_PATH=/usr/bin\n");
    };
    makeModel();
    QWidget window;
    window.resize(600, 400);
    ASSERT_TRUE(shownActive(&window));
    // The window presents the review as the main window does.
    auto* presentations = new WindowPresentations(*model, model->showsOnboarding(), &window);
    presentations->add(fileReviewPresentation());
    area().installCommand(std::nullopt, std::string("/bin/zsh"));
    scheduler->advance(0.25);
    // Becomes null by itself when the sheet is deleted, which the wait after Escape relies on.
    QPointer<PathCheckSheet> sheet;
    ASSERT_TRUE(eventually([&] {
        sheet = window.findChild<PathCheckSheet*>();
        return sheet && QApplication::activeWindow() == sheet;
    }));
    EXPECT_TRUE(area().pathCheckSheetOnScreen());
    // The runner is still held here, so the alert that follows comes from cancelling and not from
    // a finished check.
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(eventually([&] { return model->alert().has_value(); }));
    EXPECT_TRUE(eventually([&] { return !sheet; }));
    EXPECT_FALSE(area().pathCheckSheetOnScreen());
    EXPECT_TRUE(model->alert()->message.ends_with(
        "The PATH check was cancelled, so nothing else was changed."));
    {
        // Changing the flag under the mutex keeps the runner from missing the wake-up between
        // testing the flag and going to sleep.
        std::lock_guard guard(lock);
        held = false;
    }
    released.notify_all();
    // The model is given up here, while the mutex, condition and flag that the runner captured by
    // reference are still in scope.
    model.reset();
}

} // namespace
} // namespace orrindel::testing
