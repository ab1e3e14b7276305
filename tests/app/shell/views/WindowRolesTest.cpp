// What a screen reader is told the application's windows are: its own windows are frames, whose
// titles it announces as they become active, and the sheets over them are dialogs.

#include "app/application/AppModel.h"
#include "app/shell/views/OrrindelApp.h"
#include "app/transfer/ImportModel.h"
#include "kit/PlainWidgetAccessible.h"
#include "tests/app/shell/views/AppHarness.h"

#include <QAccessible>
#include <QDialog>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

QAccessible::Role roleOf(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->role();
}

TEST(WindowRoles, TheWindowsAreFramesAndTheirSheetsDialogs) {
    // As the application's start installs it.
    kit::installPlainWidgetAccessibility();
    AppHarness h;
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    for (const char* id : {"settings", "setup", "main"}) {
        QWidget* window = h.app->windows().open(id);
        ASSERT_TRUE(window) << id;
        EXPECT_EQ(roleOf(window), QAccessible::Window) << id;
    }

    QWidget* main = h.app->windows().window("main");
    h.app->model().importArea().setShowingImport(true);
    QDialog* sheet = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        for (QDialog* dialog : main->findChildren<QDialog*>())
            if (dialog->isVisible())
                sheet = dialog;
        return sheet != nullptr;
    })) << "no sheet over the main window";
    EXPECT_EQ(roleOf(sheet), QAccessible::Dialog);
}

} // namespace
} // namespace orrindel::testing
