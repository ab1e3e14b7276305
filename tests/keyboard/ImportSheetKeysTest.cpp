// The Import sheet on the display: it opens with the keyboard on its preview (or, with nothing
// to preview yet, on Choose File), the preview is a Tab stop that scrolls with the keys, and
// Return there imports.

#include "app/selection/SelectionModel.h"
#include "app/transfer/ImportModel.h"
#include "app/transfer/views/ImportSheet.h"
#include "core/tool/HandOffRequest.h"
#include "kit/ReturnPressesButton.h"
#include "tests/app/support/AccessibilityGaps.h"
#include "tests/app/support/PresentedSheets.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/MainWindowOnDisplay.h"

#include <QAccessible>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>

#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

class ImportSheetKeys : public MainWindowOnDisplay {
  protected:
    ImportSheetKeys() { setupDoneBefore(); }

    void openWindow() {
        loadedModel();
        showMainWindow();
        presentSheets(*model, window.get());
    }
    ImportSheet* waitForSheet() {
        ImportSheet* sheet = nullptr;
        EXPECT_TRUE(eventually([&] {
            sheet = window->findChild<ImportSheet*>();
            return sheet && sheet->isActiveWindow();
        }));
        return sheet;
    }
    // A .env of `count` keys, far more than the preview shows at once.
    std::filesystem::path writeEnv(int count) {
        auto path = std::filesystem::path(folder.path().toStdString()) / "app" / ".env";
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path);
        for (int i = 0; i < count; ++i)
            out << "KEY_" << i << "=value " << i << "\n";
        return path;
    }
    // The window on screen and the Import sheet open on a .env of `count` keys into shared.
    ImportSheet* openImportOf(int count) {
        openWindow();
        ImportRequest request;
        request.project = "shared";
        request.path = writeEnv(count).string();
        request.namespaceName = "test";
        model->importArea().handleImportLink(request.url());
        return waitForSheet();
    }
    static std::string focusNow() {
        QWidget* focused = QApplication::focusWidget();
        return focused ? describe(focused) : std::string("nothing");
    }

    kit::ReturnPressesButton returnKey;
};

TEST_F(ImportSheetKeys, ThePreviewHasTheFocusScrollsWithTheKeysAndReturnImports) {
    ImportSheet* sheet = openImportOf(60);
    ASSERT_TRUE(sheet);
    QListView* preview = sheet->preview();
    ASSERT_TRUE(eventually([&] { return preview->hasFocus(); })) << focusNow();

    QScrollBar* bar = preview->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the preview fits without scrolling";
    ASSERT_EQ(bar->value(), 0);
    // The first Page Down goes to the foot of the rows in view, the next one scrolls.
    pressKey(Qt::Key_PageDown);
    pressKey(Qt::Key_PageDown);
    EXPECT_TRUE(eventually([&] { return bar->value() > 0; }));
    pressKey(Qt::Key_End);
    EXPECT_TRUE(eventually([&] { return bar->value() == bar->maximum(); }));
    pressKey(Qt::Key_Home);
    EXPECT_TRUE(eventually([&] { return bar->value() == 0; }));
    for (int i = 0; i < 30; ++i)
        pressKey(Qt::Key_Down);
    EXPECT_TRUE(eventually([&] { return bar->value() > 0; }));

    // A stop of its own among the sheet's controls, named for a screen reader.
    bool stops = false;
    sheet->chooseButton()->setFocus(Qt::TabFocusReason);
    for (const QPointer<QWidget>& stop : tabStops(sheet))
        stops = stops || stop == preview;
    EXPECT_TRUE(stops) << "Tab never reaches the preview";
    EXPECT_EQ(accessibleName(preview), "Preview");
    preview->setFocus(Qt::TabFocusReason);

    pressKey(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return window->findChild<ImportSheet*>() == nullptr; }));
    ASSERT_TRUE(memory->secret("shared", "KEY_59"));
    EXPECT_EQ(toString(memory->secret("shared", "KEY_59")->value), "value 59");
}

// A screen reader hears the focus where the ring is: on the preview's row the arrows moved it to
// (a section's header such as "Will add (3)", a key's name), that row alone; the preview selects
// nothing, and tells of no selection.
TEST_F(ImportSheetKeys, TheRowTheArrowsReachHasTheFocusForAScreenReader) {
    ImportSheet* sheet = openImportOf(3);
    ASSERT_TRUE(sheet);
    QListView* preview = sheet->preview();
    ASSERT_TRUE(eventually([&] { return preview->hasFocus(); })) << focusNow();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(preview);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->childCount(), 4);
    const struct {
        std::optional<Qt::Key> key;
        int row;
    } moves[] = {{std::nullopt, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1},
                 {Qt::Key_Up, 0},   {Qt::Key_End, 3},  {Qt::Key_Home, 0}};
    for (const auto& move : moves) {
        if (move.key)
            pressKey(*move.key);
        const std::string what = "on row " + std::to_string(move.row);
        ASSERT_TRUE(eventually([&] { return preview->currentIndex().row() == move.row; })) << what;
        QAccessibleInterface* focused = list->focusChild();
        ASSERT_TRUE(focused) << what << ": no row has the focus";
        EXPECT_EQ(list->indexOfChild(focused), move.row) << what;
        EXPECT_FALSE(list->state().focused) << what << ": the list keeps the focus beside its row";
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* row = list->child(i);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->state().focused, i == move.row)
                << what << ": " << row->text(QAccessible::Name).toStdString();
            EXPECT_FALSE(row->state().selected)
                << what << ": " << row->text(QAccessible::Name).toStdString();
        }
    }
    EXPECT_EQ(list->tableInterface()->selectedRowCount(), 0);
}

TEST_F(ImportSheetKeys, WithNothingToPreviewTheKeyboardStartsOnChooseFile) {
    openWindow();
    model->selection().setSelectedProject("shared");
    model->importArea().setShowingImport(true);
    ImportSheet* sheet = waitForSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(eventually([&] { return sheet->chooseButton()->hasFocus(); })) << focusNow();
    EXPECT_FALSE(sheet->preview()->isVisible());
}

} // namespace
} // namespace orrindel::testing
