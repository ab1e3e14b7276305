// The setup window opens in the middle of the room the desktop's panels leave on the screen, not of
// the whole screen.

#include "app/onboarding/OnboardingModel.h"
#include "tests/keyboard/ScreenPanel.h"
#include "tests/keyboard/WindowPlacement.h"
#include "tests/keyboard/WindowsOnDisplay.h"
#include "tests/keyboard/XDisplay.h"

#include <QScreen>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

class SetupWindowPlacement : public WindowsOnDisplay {};

TEST_F(SetupWindowPlacement, OpensInTheMiddleOfTheRoomThePanelsLeave) {
    // A tall panel at the top only: the room's middle lies well below the screen's.
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    ScreenPanel above(ScreenPanel::Edge::top, screenHeight / 3);
    ASSERT_TRUE(above.reserved()) << "the panel reserves no strip";
    const QRect room = above.room();

    model->onboardingArea().restartOnboarding();
    QWidget* shown = windows->open("setup");
    ASSERT_TRUE(shown);
    std::optional<QRect> frame;
    const auto centred = [&] {
        frame = frameOnDisplay(*shown);
        if (!frame)
            return false;
        const QPoint offset = frame->center() - room.center();
        return std::abs(offset.x()) <= kCentreSlack && std::abs(offset.y()) <= kCentreSlack;
    };
    EXPECT_TRUE(eventually(centred))
        << "its frame's middle is at "
        << (frame ? std::to_string(frame->center().x()) + "," + std::to_string(frame->center().y())
                  : std::string("nowhere"))
        << ", the room's at " << room.center().x() << "," << room.center().y();
}

} // namespace
} // namespace orrindel::testing
