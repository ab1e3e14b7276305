// On the X display with no program on the PATH that hands links and folders to their
// applications (no xdg-open), as on a desktop without one: Help ▸ Contact Support… says so in the
// main window, and showing a file in the file manager tells the window that asked.

#include "app/common/FileManager.h"
#include "app/common/WindowPresentations.h"
#include "app/shell/SupportMail.h"
#include "app/shell/views/OrrindelCommands.h"
#include "tests/app/shell/views/AppHarness.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

class NoLinkHandler : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the X display";
        // The PATH without the folders that hold a program Qt would hand a link to.
        path_ = qgetenv("PATH");
        QStringList kept;
        for (const QString& folder : QString::fromLocal8Bit(path_).split(QLatin1Char(':'))) {
            const QDir dir(folder);
            if (!dir.exists(QStringLiteral("xdg-open")) &&
                !dir.exists(QStringLiteral("gvfs-open")) &&
                !dir.exists(QStringLiteral("kde-open5")) &&
                !dir.exists(QStringLiteral("kfmclient")))
                kept << folder;
        }
        qputenv("PATH", kept.join(QLatin1Char(':')).toLocal8Bit());
        ASSERT_TRUE(QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty());
    }
    void TearDown() override {
        if (!path_.isNull())
            qputenv("PATH", path_);
    }

    QByteArray path_;
};

TEST_F(NoLinkHandler, ContactSupportSaysInTheMainWindowThatNoMailAppOpened) {
    AppHarness h;
    QWidget* window = h.startToActiveMainWindow();
    ASSERT_TRUE(window);
    auto* commands = window->findChild<OrrindelCommands*>();
    auto* shown = window->findChild<WindowPresentations*>();
    ASSERT_TRUE(commands && shown);
    commands->action(OrrindelCommands::Item::contactSupport)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->alertBox() && shown->alertBox()->isVisible(); },
                                30'000))
        << "nothing in the window said the mail didn't open";
    EXPECT_EQ(shown->alertBox()->text(), QStringLiteral("Orrindel couldn't open a mail app to "
                                                        "write to %1.")
                                             .arg(supportMailURL({}, {}).path()));
    EXPECT_EQ(shown->alertBox()->informativeText(), "");
}

TEST_F(NoLinkHandler, ShowingAFileTellsTheWindowThatAskedWhenNothingShowedIt) {
    QObject window;
    bool told = false;
    showInFileManager(QDir::tempPath().toStdString() + "/orrindel-shown/a.env", &window,
                      [&] { told = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return told; }, 30'000));
}

} // namespace
} // namespace orrindel::testing
