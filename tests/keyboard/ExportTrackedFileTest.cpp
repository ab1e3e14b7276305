// The Export sheet over a file git already tracks, on the display: the sheet fits all it shows
// within the screen's room, long paths and many keys included, and the command that stops the
// tracking is a Tab stop whose text the keys select and copy, read as read-only text.

#include "app/transfer/ExportModel.h"
#include "app/transfer/views/ExportKeyCard.h"
#include "app/transfer/views/ExportSheet.h"
#include "kit/ElidedLabel.h"
#include "kit/FieldBox.h"
#include "kit/SelectableText.h"
#include "tests/app/transfer/views/ExportSheetFixture.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/ScreenPanel.h"
#include "tests/keyboard/TrackedEnv.h"
#include "tests/keyboard/WindowsOnDisplay.h"
#include "tests/keyboard/XDisplay.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

namespace fs = std::filesystem;

std::string describe(const QWidget* widget) {
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    return std::string(widget->metaObject()->className()) + " \"" +
           (text.isEmpty() ? widget->accessibleName() : text).left(50).toStdString() + "\"";
}

// Whether the widget lies in what a scroll area of the sheet scrolls.
bool scrolled(const QWidget* widget, const QWidget* sheet) {
    for (const QWidget* up = widget->parentWidget(); up && up != sheet; up = up->parentWidget())
        if (auto* area = qobject_cast<const QScrollArea*>(up);
            area && area->widget() && area->widget()->isAncestorOf(widget))
            return true;
    return false;
}

// What the sheet cuts off: a part that lies outside it, or is given less height than it needs at
// its width (a wrapped text fewer lines, the key card fewer pixels); the command's lines outside
// its box unless it scrolls.
std::vector<std::string> cutOff(ExportSheet* sheet) {
    std::vector<std::string> found;
    const QRect inside = sheet->rect();
    for (QWidget* widget : sheet->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->isWindow() || scrolled(widget, sheet) ||
            qobject_cast<QScrollBar*>(widget))
            continue;
        const QRect at(widget->mapTo(sheet, QPoint(0, 0)), widget->size());
        if (!inside.contains(at))
            found.push_back(describe(widget) + " reaches out of the sheet");
        const int needs =
            std::min(widget->hasHeightForWidth() ? widget->heightForWidth(widget->width())
                                                 : widget->minimumSizeHint().height(),
                     widget->maximumHeight());
        if (needs > widget->height())
            found.push_back(describe(widget) + " is " + std::to_string(widget->height()) +
                            " pixels high and needs " + std::to_string(needs));
    }
    kit::SelectableText* command = sheet->untrackCommand();
    auto* box = qobject_cast<kit::FieldBox*>(command->parentWidget());
    if (!box || !QRect(QPoint(0, 0), box->size())
                     .contains(QRect(command->mapTo(box, QPoint(0, 0)), command->size())))
        found.push_back("the command lies outside its box");
    if (command->horizontalScrollBar()->maximum() > 0)
        found.push_back("the command's lines run out of its box sideways");
    const bool scrolls = command->verticalScrollBar()->maximum() > 0;
    if (!scrolls && command->document()->size().height() > command->viewport()->height())
        found.push_back("the command's lines run out of its box");
    return found;
}

struct Room {
    const char* what;
    // 0: none, the screen's whole height.
    int height;
};

struct LayoutCase {
    const char* what;
    // How many folders of the longest name the rules allow lead to the repository; -1: as many as
    // a path can hold.
    int longFolders;
    Room room;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.what;
}

class TrackedWarningLayout : public WindowsOnDisplay,
                             public ::testing::WithParamInterface<LayoutCase> {
  protected:
    // The repository's folder: under code/ in the home, through the case's long folders.
    fs::path repository() const {
        return throughLongFolders(home() / "code", GetParam().longFolders);
    }
};

// The sheet is as tall as all it shows, within the screen's room: the key card of many keys whole,
// every line of the warning, and the command whole in its box while there is room; a command too
// long for the room scrolls in its box, and the keyboard reaches its last line.
TEST_P(TrackedWarningLayout, TheSheetShowsEveryPartWithinTheScreen) {
    std::unique_ptr<ScreenPanel> panel;
    if (const int height = GetParam().room.height) {
        panel = std::make_unique<ScreenPanel>(
            ScreenPanel::Edge::bottom,
            QGuiApplication::primaryScreen()->geometry().height() - height);
        ASSERT_TRUE(panel->reserved()) << "no room " << height << " high";
    }
    for (int i = 0; i < 12; ++i)
        addSecret("web", "STRIPE_SECRET_KEY_" + std::to_string(i));
    addFileSecret("web", "CERT", "cert.pem", "pem");
    model->reload();
    const fs::path folder = repository();
    trackEnvIn(folder);
    openMain();

    ASSERT_TRUE(model->exportArea().startExport("web", folder / ".env"));
    auto* sheet = qobject_cast<ExportSheet*>(waitForOpened({main}));
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(eventually([&] { return !model->exportArea().pendingExport()->gitChecking; }));
    ASSERT_EQ(model->exportArea().pendingExport()->git, GitStatus::tracked);
    ASSERT_TRUE(sheet->keyCard()->scrolls());
    kit::SelectableText* command = sheet->untrackCommand();
    ASSERT_TRUE(command->isVisible());

    const QRect room = sheet->screen()->availableGeometry();
    const auto within = [&] {
        const auto frame = frameOnDisplay(*sheet);
        return frame && room.contains(*frame) && cutOff(sheet).empty();
    };
    EXPECT_TRUE(eventually(within))
        << "the sheet's frame "
        << QDebug::toString(frameOnDisplay(*sheet).value_or(QRect())).toStdString()
        << " in the screen's room " << QDebug::toString(room).toStdString()
        << ", or a part of it cut off (below)";
    for (const std::string& problem : cutOff(sheet))
        ADD_FAILURE() << problem;

    // Whole while it fits; scrolling only where the room ends, from the keyboard too.
    QScrollBar* bar = command->verticalScrollBar();
    if (GetParam().longFolders == 0) {
        EXPECT_EQ(bar->maximum(), 0) << "a short command scrolls";
    }
    if (GetParam().longFolders < 0) {
        EXPECT_GT(bar->maximum(), 0) << "the longest path shows whole";
    }
    if (bar->maximum() > 0) {
        EXPECT_TRUE(bar->isVisible());
        ASSERT_TRUE(becomesActive(sheet));
        const auto stops = tabStops(sheet);
        EXPECT_NE(std::find(stops.begin(), stops.end(), command), stops.end())
            << "Tab doesn't reach the command";
        command->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(eventually([&] { return command->hasFocus(); }));
        pressKey(Qt::Key_End, Qt::ControlModifier);
        EXPECT_TRUE(eventually([&] { return bar->value() == bar->maximum(); }));
        EXPECT_TRUE(command->viewport()->rect().contains(command->cursorRect()))
            << "the last line isn't in view";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TrackedWarningLayout,
    ::testing::Values(
        LayoutCase{"a short path at 1280 by 800", 0, {"1280 by 800", 800}},
        LayoutCase{"three folders of the longest name at 1280 by 800", 3, {"1280 by 800", 800}},
        LayoutCase{"the longest path at 1280 by 800", -1, {"1280 by 800", 800}},
        LayoutCase{
            "two folders of the longest name on the whole screen", 2, {"the whole screen", 0}},
        LayoutCase{"the longest path on the whole screen", -1, {"the whole screen", 0}}),
    [](const auto& info) { return testName(info.param.what); });

// The sheet of an export into a repository that tracks the .env, on a window of its own.
class UntrackCommandKeys : public ExportSheetFixture {
  protected:
    // The sheet with git's answer in and the primary button focused, as it opens.
    ExportSheet* openTracked() {
        trackEnvIn(repository);
        showWindow();
        window->activateWindow();
        EXPECT_TRUE(becomesActive(window.get()));
        model->exportArea().startExport("my-app", repository / ".env");
        EXPECT_TRUE(
            waitFor([&] { return sheet() && !model->exportArea().pendingExport()->gitChecking; }));
        ExportSheet* shown = sheet();
        if (!shown)
            return nullptr;
        EXPECT_TRUE(becomesActive(shown));
        EXPECT_TRUE(
            eventually([&] { return QApplication::focusWidget() == shown->primaryButton(); }));
        return shown;
    }
    // Tab from the primary button until the command has the focus; false when it never does.
    bool tabToCommand(ExportSheet* shown) {
        for (int press = 0; press < 10; ++press) {
            if (QApplication::focusWidget() == shown->untrackCommand())
                return true;
            pressKey(Qt::Key_Tab);
            QApplication::processEvents();
        }
        return QApplication::focusWidget() == shown->untrackCommand();
    }

    // A quote in the path, so that the command quotes it.
    fs::path repository = home() / "code" / "it's mine";
};

// Tab reaches the command; Ctrl+A and Ctrl+C copy exactly what it shows, Shift and the arrows a
// part of it; a screen reader reads it as read-only text with a name.
TEST_F(UntrackCommandKeys, TabReachesTheCommandAndTheKeysCopyIt) {
    ExportSheet* shown = openTracked();
    ASSERT_TRUE(shown);
    kit::SelectableText* command = shown->untrackCommand();
    const QString expected = QString::fromStdString(
        model->exportArea().gitRmCachedHint(*model->exportArea().pendingExport()));
    ASSERT_EQ(command->text(), expected);
    const auto stops = tabStops(shown);
    EXPECT_NE(std::find(stops.begin(), stops.end(), command), stops.end())
        << "Tab doesn't reach the command";
    ASSERT_TRUE(tabToCommand(shown));

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(command);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().readOnly);
    EXPECT_FALSE(accessible->state().editable);
    EXPECT_TRUE(accessible->state().focused);
    EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
    ASSERT_TRUE(accessible->textInterface());
    EXPECT_EQ(accessible->textInterface()->text(0, accessible->textInterface()->characterCount()),
              expected);

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    pressKey(Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(eventually([&] { return QGuiApplication::clipboard()->text() == expected; }))
        << QGuiApplication::clipboard()->text().toStdString();

    pressKey(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 6; ++i)
        pressKey(Qt::Key_Right, Qt::ShiftModifier);
    pressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(eventually([&] { return QGuiApplication::clipboard()->text() == "git -C"; }))
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(command->text(), expected) << "a key changed the command";
}

// Return on the command presses the default button, as on any stop that has no use for it;
// Escape there closes the sheet.
TEST_F(UntrackCommandKeys, ReturnOnTheCommandPressesReplaceAndEscapeCloses) {
    // The owner says no: the sheet stays.
    authenticator->answer = false;
    ExportSheet* shown = openTracked();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->primaryButton()->text(), "Replace");
    ASSERT_TRUE(tabToCommand(shown));
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(eventually([&] { return authenticator->reasons.size() == 1u; }))
        << "Return didn't press Replace";
    ASSERT_TRUE(model->exportArea().pendingExport());
    EXPECT_EQ(shown->untrackCommand()->text().toStdString(),
              model->exportArea().gitRmCachedHint(*model->exportArea().pendingExport()));

    ASSERT_TRUE(tabToCommand(shown));
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return sheet() == nullptr; })) << "Escape didn't close the sheet";
    EXPECT_FALSE(model->exportArea().pendingExport());
    EXPECT_EQ(readFile(repository / ".env"), "OLD=1\n");
}

} // namespace
} // namespace orrindel::testing
