// The keyboard after a sheet or panel over one of the application's windows closes: the window
// manager may give it elsewhere as the dialog leaves the screen (it passes over a window while it
// still counts the closing dialog as that window's); what the dialog opened over has it in the end.

#include "app/shell/views/SceneWindow.h"
#include "tests/keyboard/Keys.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orrindel::testing {
namespace {

// A dialog with a control to hold the keyboard, shown over `over` as the sheets are.
QDialog* openOver(QWidget* over) {
    auto* dialog = new QDialog(over);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    (new QHBoxLayout(dialog))->addWidget(new QPushButton(QStringLiteral("Inside"), dialog));
    dialog->open();
    return dialog;
}

// Gives the keyboard to another window as `dialog` starts to hide, before it leaves the screen.
class KeyboardElsewhere : public QObject {
  public:
    KeyboardElsewhere(QDialog* dialog, QWidget* elsewhere)
        : dialog_(dialog), elsewhere_(elsewhere) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == dialog_ && event->type() == QEvent::WindowDeactivate && dialog_->isHidden())
            elsewhere_->activateWindow();
        return false;
    }

  private:
    QDialog* dialog_;
    QWidget* elsewhere_;
};

// `window` shown and holding the keyboard.
bool showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return becomesActive(&window);
}

// The window that has the keyboard, for a failure's message.
std::string inFront() {
    QWidget* active = QApplication::activeWindow();
    return active ? active->windowTitle().toStdString() : std::string("none of ours");
}

class KeyboardBackAfterDialogs : public ::testing::TestWithParam<int> {};

// A sheet over the window (depth 1), or a panel over a sheet over it (depth 2): closed with Escape
// while another window takes the keyboard, what it opened over has the keyboard in the end.
TEST_P(KeyboardBackAfterDialogs, WhatTheDialogOpenedOverHasTheKeyboardAgain) {
    QWidget elsewhere;
    elsewhere.setWindowTitle(QStringLiteral("Elsewhere"));
    elsewhere.resize(200, 100);
    elsewhere.show();
    SceneWindow window(
        SceneWindow::Shape{.title = QStringLiteral("Window"), .defaultSize = QSize(400, 300)},
        std::make_unique<QWidget>());
    ASSERT_TRUE(showActive(window));

    QWidget* under = &window;
    QDialog* closing = nullptr;
    for (int depth = 0; depth < GetParam(); ++depth) {
        if (closing)
            under = closing;
        closing = openOver(under);
        ASSERT_TRUE(becomesActive(closing));
    }
    const KeyboardElsewhere taken(closing, &elsewhere);
    QPointer<QDialog> open = closing;
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(eventually([&] { return !open || !open->isVisible(); }));
    EXPECT_TRUE(eventually([&] { return QApplication::activeWindow() == under; }))
        << "in front: " << inFront();
}

INSTANTIATE_TEST_SUITE_P(, KeyboardBackAfterDialogs, ::testing::Values(1, 2), [](const auto& info) {
    return info.param == 1 ? std::string("SheetOverTheWindow") : std::string("PanelOverASheet");
});

// The user gave the keyboard to another window while a sheet stood over the window; the sheet then
// closes by itself: the keyboard stays where the user put it.
TEST(KeyboardBackAfterDialogsElsewhere, ADialogClosingAfterTheUserWentElsewhereLeavesTheKeyboard) {
    QWidget elsewhere;
    elsewhere.setWindowTitle(QStringLiteral("Elsewhere"));
    elsewhere.resize(200, 100);
    SceneWindow window(
        SceneWindow::Shape{.title = QStringLiteral("Window"), .defaultSize = QSize(400, 300)},
        std::make_unique<QWidget>());
    ASSERT_TRUE(showActive(window));
    QPointer<QDialog> sheet = openOver(&window);
    ASSERT_TRUE(becomesActive(sheet));
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(becomesActive(&elsewhere));

    sheet->accept();
    ASSERT_TRUE(eventually([&] { return !sheet || !sheet->isVisible(); }));
    // Whatever asks the window manager for the keyboard as the sheet goes has its answer by then.
    EXPECT_FALSE(QTest::qWaitFor([&] { return QApplication::activeWindow() != &elsewhere; }, 3'000))
        << "in front: " << inFront();
}

} // namespace
} // namespace orrindel::testing
