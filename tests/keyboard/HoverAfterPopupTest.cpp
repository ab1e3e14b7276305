// A button's hover frame after the menu or prompt it opened: clicked for real (XTest), the pointer
// taken elsewhere while the menu or prompt is open, closed with Escape. The button shows no hover
// once the pointer is no longer over it, and shows it again when the pointer comes back.

#include "app/editing/EditingModel.h"
#include "app/editor/SecretDetail.h"
#include "app/main/SecretList.h"
#include "app/model/Unlocker.h"
#include "app/shell/views/AuthenticationDialog.h"
#include "tests/app/editor/EditorFixture.h"
#include "tests/keyboard/Keys.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace orrindel::testing {
namespace {

bool showsHover(QWidget* button) {
    QStyleOption option;
    option.initFrom(button);
    return option.state & QStyle::State_MouseOver;
}

class HoverAfterPopup : public EditorFixture {
  protected:
    void SetUp() override {
        if (!hasXdotool())
            GTEST_SKIP() << "needs xdotool";
        addSecret("my-app", "API_KEY");
        addSecret("my-app", "DB_URL");
        showProject("my-app");
        selectSecret("my-app/API_KEY");
        ASSERT_TRUE(becomesActive(&window()));
        ASSERT_TRUE(eventually([&] { return pane() != nullptr; }));
        // The password prompt, as the application opens it.
        model->editingArea().unlocker().setEvaluate(
            [this](const std::string& reason, std::function<void(bool)> done) {
                prompt = new AuthenticationDialog(reason, "ada", &window());
                prompt->setAttribute(Qt::WA_DeleteOnClose);
                QObject::connect(prompt, &QDialog::rejected, prompt, [done] { done(false); });
                prompt->open();
            });
    }

    QPointer<AuthenticationDialog> prompt;
};

struct HoverCase {
    const char* name;
    std::function<QToolButton*(HoverAfterPopup&)> button;
    // What the click opened is on screen and holds the keyboard.
    std::function<bool(HoverAfterPopup&, QToolButton*)> opened;
    friend void PrintTo(const HoverCase& which, std::ostream* out) { *out << which.name; }
};

class HoverAfterPopupCases : public HoverAfterPopup,
                             public ::testing::WithParamInterface<HoverCase> {
  public:
    QPointer<AuthenticationDialog>& openPrompt() { return prompt; }
    SecretDetail* detail() { return pane(); }
    MainWindow& shownWindow() { return window(); }
};

TEST_P(HoverAfterPopupCases, TheButtonShowsNoHoverOnceThePointerHasLeft) {
    QToolButton* button = GetParam().button(*this);
    ASSERT_TRUE(button);
    ASSERT_TRUE(eventually([&] { return button->isVisible(); }));
    const QPoint over = button->mapToGlobal(button->rect().center());
    const QPoint away = window().secretList()->list()->mapToGlobal(QPoint(60, 60));
    QCursor::setPos(over);
    ASSERT_TRUE(eventually([&] { return button->underMouse() && showsHover(button); }));

    // A menu runs its own event loop inside the click: the steps while it is open run from a
    // timer, which that loop serves too.
    bool closing = false;
    QTimer whileOpen;
    whileOpen.setInterval(20);
    QObject::connect(&whileOpen, &QTimer::timeout, &whileOpen, [&] {
        if (closing || !GetParam().opened(*this, button))
            return;
        closing = true;
        QCursor::setPos(away);
        EXPECT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    });
    whileOpen.start();
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(eventually([&] { return closing && !GetParam().opened(*this, button); }));
    whileOpen.stop();

    EXPECT_TRUE(eventually([&] { return !button->underMouse() && !showsHover(button); }))
        << "the hover frame stays after the pointer left";
    QCursor::setPos(over);
    EXPECT_TRUE(eventually([&] { return button->underMouse() && showsHover(button); }))
        << "the pointer back over the button shows the hover again";
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, HoverAfterPopupCases,
    ::testing::Values(
        HoverCase{
            "SortByAndItsMenu",
            [](HoverAfterPopup& fixture) {
                return static_cast<HoverAfterPopupCases&>(fixture)
                    .shownWindow()
                    .secretList()
                    ->sortButton();
            },
            [](HoverAfterPopup&, QToolButton* button) { return button->menu()->isVisible(); }},
        HoverCase{"RevealAndThePasswordPrompt",
                  [](HoverAfterPopup& fixture) {
                      return static_cast<HoverAfterPopupCases&>(fixture).detail()->revealButton();
                  },
                  [](HoverAfterPopup& fixture, QToolButton*) {
                      auto& prompt = static_cast<HoverAfterPopupCases&>(fixture).openPrompt();
                      return prompt && prompt->isVisible() && prompt->isActiveWindow();
                  }}),
    [](const ::testing::TestParamInfo<HoverCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace orrindel::testing
