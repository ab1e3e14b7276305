// A click on a window under a sheet or alert that waits for its answer gives the keyboard back to
// the sheet or alert, as this desktop's modal dialogs do: its keys, Escape among them, act there.
// Another window of the application, made active, keeps the keyboard: the alert waits over its
// own window only.

#include "app/deleting/DeletionModel.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/shell/SettingsTab.h"
#include "app/shell/views/SceneWindow.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/WindowPlacement.h"
#include "tests/keyboard/WindowsOnDisplay.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

// A click through the X server on `window`, `inside` its own area, as the user gives it.
bool clickOn(const QWidget* window, QPoint inside) {
    const QPoint at = window->mapToGlobal(inside);
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                    QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Whether the window manager has made `window` the active window since this began to watch.
class Activated : public QObject {
  public:
    explicit Activated(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    bool seen() const { return seen_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::WindowActivate)
            seen_ = true;
        return false;
    }

  private:
    QWidget* window_;
    bool seen_ = false;
};

// Clicks on `window` and waits for the click to have reached the window manager, which makes the
// window the active one (a window manager that gives the keyboard to the dialog itself does not).
void clickAndWait(QWidget* window, QPoint inside) {
    const Activated activated(window);
    ASSERT_TRUE(clickOn(window, inside));
    static_cast<void>(QTest::qWaitFor([&] { return activated.seen(); }, 10'000));
}

// Near the window's lower left corner, away from what stands centred over it.
QPoint corner(const QWidget* window) {
    return {20, window->height() - 20};
}

// What waits for its answer over the main window, and how it comes.
struct Waiting {
    const char* what;
    std::function<void(WindowsOnDisplay&)> open;
};

void PrintTo(const Waiting& c, std::ostream* out) {
    *out << c.what;
}

class ClickUnderModal : public WindowsOnDisplay, public ::testing::WithParamInterface<Waiting> {};

TEST_P(ClickUnderModal, GivesTheKeyboardBackAndEscapeClosesIt) {
    if (!hasXdotool())
        GTEST_SKIP() << "needs xdotool";
    QWidget* window = openMain();
    ASSERT_TRUE(window);
    GetParam().open(*this);
    QWidget* shown = waitForOpened({main});
    ASSERT_TRUE(shown);
    ASSERT_TRUE(becomesActive(shown));

    clickAndWait(window, corner(window));
    EXPECT_TRUE(becomesActive(shown))
        << "in front: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString()
                                         : std::string("none of ours"));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(eventually([&] { return !shown->isVisible(); })) << "Escape did not close it";
}

INSTANTIATE_TEST_SUITE_P(Views, ClickUnderModal,
                         ::testing::Values(Waiting{"the delete alert",
                                                   [](WindowsOnDisplay& f) {
                                                       f.model->deletionArea().setPendingDelete(
                                                           std::vector<SecretSummary>{
                                                               f.summary("web/API_KEY")});
                                                   }},
                                           Waiting{"New Project",
                                                   [](WindowsOnDisplay& f) {
                                                       f.model->sheets().setShowingNewProject(true);
                                                   }}),
                         [](const auto& info) { return testName(info.param.what); });

// The window of the first key the application receives from here on.
class KeyReceiver : public QObject {
  public:
    KeyReceiver() { qApp->installEventFilter(this); }
    QWidget* window() const { return window_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && !window_)
            if (auto* widget = qobject_cast<QWidget*>(watched))
                window_ = widget->window();
        return false;
    }

  private:
    QPointer<QWidget> window_;
};

// An alert waiting over one window, and the other window the user goes to.
struct OtherWindow {
    const char* what;
    // Puts up the alert; returns the window it waits over.
    std::function<QWidget*(WindowsOnDisplay&, QWidget* settings)> alertOver;
    // The window made active while the alert waits.
    std::function<QWidget*(WindowsOnDisplay&, QWidget* settings)> activated;
};

void PrintTo(const OtherWindow& c, std::ostream* out) {
    *out << c.what;
}

class ModalOverAnotherWindow : public WindowsOnDisplay,
                               public ::testing::WithParamInterface<OtherWindow> {};

TEST_P(ModalOverAnotherWindow, TheActivatedWindowKeepsTheKeyboard) {
    settings->setText(settingsTabKey, rawValue(SettingsTab::fileChanges));
    openMain();
    QWidget* shownSettings = windows->open("settings");
    ASSERT_TRUE(becomesActive(shownSettings));
    QWidget* under = GetParam().alertOver(*this, shownSettings);
    QWidget* alert = waitForOpened({main, shownSettings});
    ASSERT_TRUE(alert);
    ASSERT_TRUE(becomesActive(alert));
    ASSERT_EQ(alert->parentWidget()->window(), under);

    QWidget* other = GetParam().activated(*this, shownSettings);
    ASSERT_TRUE(becomesActive(other));
    // A move through the window manager, once done, follows whatever the application asked of it
    // before: an alert taking the keyboard back would have it by now.
    const QPoint at = other->frameGeometry().topLeft();
    ASSERT_TRUE(frameMovedTo(other, at + QPoint(10, 10)));
    EXPECT_EQ(QApplication::activeWindow(), other)
        << "in front: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString()
                                         : std::string("none of ours"));
    // A key goes there.
    const KeyReceiver receiver;
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("shift")}));
    ASSERT_TRUE(eventually([&] { return receiver.window() != nullptr; })) << "no key arrived";
    EXPECT_EQ(receiver.window(), other)
        << "the key went to " << receiver.window()->windowTitle().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ModalOverAnotherWindow,
    ::testing::Values(
        OtherWindow{"Settings while an alert waits over the main window",
                    [](WindowsOnDisplay& f, QWidget*) {
                        f.model->deletionArea().setPendingDelete(
                            std::vector<SecretSummary>{f.summary("web/API_KEY")});
                        return f.main;
                    },
                    [](WindowsOnDisplay& f, QWidget*) { return f.windows->open("settings"); }},
        OtherWindow{"the main window while an alert waits over Settings",
                    [](WindowsOnDisplay& f, QWidget* settings) {
                        f.model->fileChangesArea().setSettingsAlert(
                            AppAlert::make("Undo", "~/.bashrc: updated"));
                        return settings;
                    },
                    [](WindowsOnDisplay& f, QWidget*) { return f.windows->open("main"); }}),
    [](const auto& info) { return testName(info.param.what); });

// A panel over a sheet over the window: a click on the window, or on the sheet, gives the keyboard
// to the panel in front.
TEST(ClickUnderModalPanel, GivesTheKeyboardToThePanelInFront) {
    if (!hasXdotool())
        GTEST_SKIP() << "needs xdotool";
    SceneWindow window(
        SceneWindow::Shape{.title = QStringLiteral("Window"), .defaultSize = QSize(700, 500)},
        std::make_unique<QWidget>());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(becomesActive(&window));
    const auto openOver = [](QWidget* over, QSize size) {
        auto* dialog = new QDialog(over);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        (new QHBoxLayout(dialog))->addWidget(new QPushButton(QStringLiteral("Inside"), dialog));
        dialog->resize(size);
        dialog->open();
        return dialog;
    };
    QDialog* sheet = openOver(&window, QSize(400, 300));
    ASSERT_TRUE(becomesActive(sheet));
    QDialog* panel = openOver(sheet, QSize(150, 100));
    ASSERT_TRUE(becomesActive(panel));
    for (QWidget* under : {static_cast<QWidget*>(&window), static_cast<QWidget*>(sheet)}) {
        clickAndWait(under, corner(under));
        EXPECT_TRUE(becomesActive(panel))
            << "after a click on " << under->windowTitle().toStdString();
    }
}

} // namespace
} // namespace orrindel::testing
