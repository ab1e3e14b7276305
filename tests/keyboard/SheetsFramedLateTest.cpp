// Sheets and windows that come on screen while the window manager is too busy to frame them: each
// is placed, and grows to all it shows, before there is a frame to know. Once framed, the whole
// frame, title bar included, lies within the screen's room, and each still stands where its
// placement rule puts it.

#include "app/backups/BackupRestoreSession.h"
#include "app/backups/views/BackupRestoreSheet.h"
#include "app/editor/AddSecretSheet.h"
#include "app/editor/ConcealedTextEdit.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/SetupKind.h"
#include "app/onboarding/views/WaitPage.h"
#include "app/shell/SettingsTab.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ImportModel.h"
#include "app/transfer/views/ExportSheet.h"
#include "app/transfer/views/ImportSheet.h"
#include "core/store/StoreError.h"
#include "kit/PromptLineEdit.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/PausedWindowManager.h"
#include "tests/keyboard/ScreenPanel.h"
#include "tests/keyboard/TrackedEnv.h"
#include "tests/keyboard/WindowPlacement.h"
#include "tests/keyboard/WindowsOnDisplay.h"
#include "tests/keyboard/XDisplay.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <fstream>

namespace orrindel::testing {
namespace {

namespace fs = std::filesystem;

// What the window the sheet opens over is.
enum class Over { main, setup, room };

// How long the window manager stays too busy to answer: while the application opens the window,
// or for some seconds more, longer than the application waits for a window to be framed before it
// goes by what it has.
enum class Busy { briefly, forSeconds };
constexpr int kSeconds = 4000;

// A sheet or window, what it shows to be as tall as it gets, and how it comes: `prepare` runs with
// the window manager at work, `open` while it is stopped, and returns the window once it shows all
// it will.
struct Arriving {
    const char* what;
    Over over;
    std::function<void(WindowsOnDisplay&)> prepare;
    std::function<QWidget*(WindowsOnDisplay&, QWidget* over)> open;
};

void PrintTo(const Arriving& c, std::ostream* out) {
    *out << c.what;
}

// Long enough to take several lines in a sheet.
const std::string longFailure =
    "The keyring didn't answer in time. Make sure it is running and unlocked, then try again; "
    "nothing was changed.";

template <class Sheet> Sheet* shownOver(QWidget* window) {
    Sheet* sheet = nullptr;
    EXPECT_TRUE(eventually([&] {
        sheet = window->findChild<Sheet*>();
        return sheet && sheet->isVisible();
    })) << "it did not show";
    return sheet;
}

const Arriving arriving[] = {
    {"New Secret with both error lines and a long note",
     Over::main,
     {},
     [](WindowsOnDisplay& f, QWidget* main) -> QWidget* {
         f.model->selection().setSidebarSelection(SidebarItem::project("web"));
         f.model->sheets().setShowingAddSecret(true);
         auto* sheet = shownOver<AddSecretSheet>(main);
         if (!sheet)
             return nullptr;
         QTest::keyClicks(sheet->nameField(), "A_NAME_THAT_IS_FREE");
         QTest::keyClicks(sheet->valueEditor(), "value");
         for (int line = 1; line <= 12; ++line) {
             QTest::keyClicks(sheet->noteField(),
                              QStringLiteral("A line of the note, %1").arg(line));
             QTest::keyClick(sheet->noteField(), Qt::Key_Return);
         }
         f.store->fail(testsupport::StoreOp::addSecret,
                       std::make_exception_ptr(StoreError::unavailable(longFailure)), 1);
         sheet->addButton()->click();
         EXPECT_TRUE(eventually([&] { return !sheet->failure().isEmpty(); }));
         // Taken meanwhile: the name's own error line too.
         sheet->nameField()->selectAll();
         QTest::keyClicks(sheet->nameField(), "API_KEY");
         EXPECT_TRUE(eventually([&] { return sheet->nameProblem().has_value(); }));
         return sheet;
     }},
    {"Import of a file of many rows from a long path", Over::main,
     [](WindowsOnDisplay& f) {
         const fs::path folder = throughLongFolders(f.home() / "code", 3);
         fs::create_directories(folder);
         std::ofstream out(folder / ".env");
         for (int i = 1; i <= 200; ++i)
             out << "SERVICE_" << i << "_TOKEN=value\n";
         out.close();
         f.model->importArea().setImportProject("web");
         f.model->importArea().setImportFile(folder / ".env");
     },
     [](WindowsOnDisplay& f, QWidget* main) -> QWidget* {
         f.model->importArea().setShowingImport(true);
         auto* sheet = shownOver<ImportSheet>(main);
         if (!sheet)
             return nullptr;
         // Its rows, and the headers over them.
         EXPECT_TRUE(eventually([&] { return sheet->preview()->model()->rowCount() > 200; }))
             << "the file was not read";
         return sheet;
     }},
    {"Export over a tracked .env at the longest path", Over::main,
     [](WindowsOnDisplay& f) {
         for (int i = 0; i < 12; ++i)
             f.addSecret("web", "STRIPE_SECRET_KEY_" + std::to_string(i));
         f.model->reload();
         trackEnvIn(throughLongFolders(f.home() / "code", -1));
     },
     [](WindowsOnDisplay& f, QWidget* main) -> QWidget* {
         EXPECT_TRUE(f.model->exportArea().startExport(
             "web", throughLongFolders(f.home() / "code", -1) / ".env"));
         auto* sheet = shownOver<ExportSheet>(main);
         EXPECT_TRUE(eventually([&] {
             return f.model->exportArea().pendingExport() &&
                    f.model->exportArea().pendingExport()->git == GitStatus::tracked;
         })) << "git's answer did not come";
         return sheet;
     }},
    {"Restore from Backup showing the comparison", Over::setup,
     [](WindowsOnDisplay& f) {
         ASSERT_FALSE(f.restoreScenario(f.memory).empty());
         f.model->reload();
         f.model->onboardingArea().chooseSetupKind(SetupKind::additionalComputer);
         f.model->onboardingArea().setOnboardingPage(OnboardingPage::waitForSecrets);
         f.model->onboardingArea().setShowsOnboarding(true);
     },
     [](WindowsOnDisplay& f, QWidget* setup) -> QWidget* {
         auto* page = setup->findChild<WaitPage*>();
         if (!page)
             return nullptr;
         page->restoreButton()->click();
         auto* sheet = shownOver<BackupRestoreSheet>(setup);
         if (!sheet)
             return nullptr;
         sheet->session().setFile(f.backupFiles().front());
         QTest::keyClicks(sheet->passwordField(), BackupModelFixture::password);
         sheet->openButton()->click();
         EXPECT_TRUE(eventually([&] { return sheet->session().comparison().has_value(); }))
             << sheet->errorText().toStdString();
         return sheet;
     }},
    {"Settings on Backups with backups on", Over::main,
     [](WindowsOnDisplay& f) {
         f.turnOn();
         f.settings->setText(settingsTabKey, rawValue(SettingsTab::backups));
     },
     [](WindowsOnDisplay& f, QWidget*) { return f.windows->open("settings"); }},
    {"Set Up",
     Over::room,
     {},
     [](WindowsOnDisplay& f, QWidget*) {
         f.model->onboardingArea().restartOnboarding();
         return f.windows->open("setup");
     }},
};

class SheetFramedLate : public WindowsOnDisplay,
                        public ::testing::WithParamInterface<std::tuple<Arriving, Busy, int>> {
  protected:
    // The window the sheet opens over at its smallest, at the top of the room, framed: a sheet
    // taller than it reaches the top of the room.
    QWidget* openOver(Over over, const QRect& room) {
        QWidget* window = nullptr;
        if (over == Over::main) {
            window = openMain();
        } else if (over == Over::setup) {
            window = windows->open("setup");
            EXPECT_TRUE(becomesActive(window));
        }
        if (!window)
            return nullptr;
        window->resize(window->minimumSize());
        EXPECT_TRUE(frameMovedTo(window, QPoint(room.left() + 80, room.top())))
            << "it did not move to the top of the room";
        return window;
    }

    // Waits until the display has the window where and as large as the application has it, with
    // the work that brought posted on the way done: several times, for the answers of a window
    // manager that is catching up.
    static bool settled(QWidget* window) {
        for (int look = 0; look < 3; ++look) {
            bool posted = false;
            QTimer::singleShot(0, [&posted] { posted = true; });
            if (!eventually([&] { return posted; }))
                return false;
            if (!eventually([&] {
                    const auto frame = frameOnDisplay(*window);
                    return window->windowHandle()->isExposed() && frame &&
                           frame->marginsRemoved(window->windowHandle()->frameMargins()) ==
                               window->geometry();
                }))
                return false;
        }
        return true;
    }
};

std::string text(const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" +
           std::to_string(r.x()) + "+" + std::to_string(r.y());
}

TEST_P(SheetFramedLate, TheWholeFrameComesWithinTheRoom) {
    const Arriving& c = std::get<0>(GetParam());
    ScreenPanel panel(ScreenPanel::Edge::bottom,
                      QGuiApplication::primaryScreen()->geometry().height() - 800);
    ASSERT_TRUE(panel.reserved()) << "no room of 1280 by 800";
    const QRect room = panel.room();
    if (c.prepare)
        c.prepare(*this);
    QWidget* over = openOver(c.over, room);
    ASSERT_TRUE(over || c.over == Over::room);

    QWidget* shown = nullptr;
    {
        PausedWindowManager busy;
        ASSERT_TRUE(busy.paused()) << "the window manager did not stop";
        shown = c.open(*this, over);
        ASSERT_TRUE(shown);
        ASSERT_FALSE(shown->windowHandle()->isExposed()) << "it came on screen unframed";
        if (std::get<1>(GetParam()) == Busy::forSeconds)
            QTest::qWait(kSeconds);
    }
    ASSERT_TRUE(settled(shown)) << "it never settled on the display";

    const QRect frame = frameOnDisplay(*shown).value_or(QRect());
    EXPECT_TRUE(room.contains(frame))
        << "its frame stands at " << text(frame) << " in a room of " << text(room);
    if (c.over == Over::room) {
        const QPoint offset = frame.center() - room.center();
        EXPECT_TRUE(std::abs(offset.x()) <= kCentreSlack && std::abs(offset.y()) <= kCentreSlack)
            << "its frame stands at " << text(frame) << ", off the middle of the room";
    } else {
        const QRect under = frameOnDisplay(*over).value_or(QRect());
        EXPECT_LE(std::abs(frame.center().x() - under.center().x()), kCentreSlack)
            << "its frame stands at " << text(frame) << ", the window's at " << text(under);
        EXPECT_TRUE(frame.top() <= under.center().y() && frame.bottom() >= under.center().y())
            << "its frame stands at " << text(frame) << ", the window's at " << text(under);
    }
}

INSTANTIATE_TEST_SUITE_P(Views, SheetFramedLate,
                         ::testing::Combine(::testing::ValuesIn(arriving),
                                            ::testing::Values(Busy::briefly, Busy::forSeconds),
                                            ::testing::Range(1, 5)),
                         [](const auto& info) {
                             return testName(std::get<0>(info.param).what) +
                                    (std::get<1>(info.param) == Busy::briefly ? "_briefly_"
                                                                              : "_forSeconds_") +
                                    std::to_string(std::get<2>(info.param));
                         });

} // namespace
} // namespace orrindel::testing
