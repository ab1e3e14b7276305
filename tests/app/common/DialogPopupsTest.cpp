// A file dialog accepted by Return while its name field's completions show: the completions
// close with it, so the window under it can take the keyboard back (Qt activates no window
// while a popup is open).

#include "app/editor/FilePicker.h"
#include "app/model/Panels.h"
#include "app/shell/views/DialogPanels.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace orrindel::testing {
namespace {

constexpr int kGenerous = 60000;

using Done = std::function<void(std::optional<std::filesystem::path>)>;

// Each way the application opens a file dialog (the file picker over `window`).
const std::pair<const char*, std::function<void(QWidget*, Done)>> kOpeners[] = {
    {"the file picker", [](QWidget* window, Done done) { systemFilePicker()(window, done); }},
    {"the open panel",
     [](QWidget*, Done done) { DialogPanels().run(PanelRequest{}, std::move(done)); }},
};

TEST(DialogPopups, ReturnInTheShownCompletionsClosesThemWithTheFileDialog) {
    for (const auto& [opener, open] : kOpeners) {
        SCOPED_TRACE(opener);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const std::filesystem::path file =
            std::filesystem::path(folder.path().toStdString()) / "service.json";
        std::ofstream(file) << "{}\n";

        QDialog sheet;
        sheet.show();
        std::optional<std::filesystem::path> chosen;
        bool popupShowedAtTheEnd = true;
        open(&sheet, [&](std::optional<std::filesystem::path> picked) {
            chosen = std::move(picked);
            popupShowedAtTheEnd = QApplication::activePopupWidget() != nullptr;
        });
        QFileDialog* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<QFileDialog*>(widget); shown && shown->isVisible())
                dialog = shown;
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QCompleter* completer = name->completer();
        ASSERT_NE(completer, nullptr);

        // The file's name, typed in its folder; the completions list it once the folder is read.
        dialog->setDirectory(folder.path());
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("service.json"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (!completer->popup()->isVisible()) {
                    completer->setCompletionPrefix(name->text());
                    completer->complete();
                }
                return completer->popup()->isVisible() && completer->completionCount() > 0;
            },
            kGenerous));
        ASSERT_EQ(QApplication::activePopupWidget(), static_cast<QWidget*>(completer->popup()));

        // Keys go to the open popup, which hands them to the field: Return accepts the dialog.
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.has_value(); }, kGenerous));
        EXPECT_EQ(*chosen, file);
        EXPECT_FALSE(popupShowedAtTheEnd) << "the completions stayed open as the dialog closed";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

} // namespace
} // namespace orrindel::testing
