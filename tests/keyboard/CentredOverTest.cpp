// Where a window goes to stand centred over another, on a screen with a panel along its top: within
// the room the panel leaves, its top edge in the room also when it is taller than the room.

#include "app/shell/views/CentredOver.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/ScreenPanel.h"
#include "tests/keyboard/WindowPlacement.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace orrindel::testing {
namespace {

struct Placing {
    const char* what;
    // How far below the top of the room the window it opens over stands.
    int overAt;
    // The size of the window placed.
    QSize size;
};

void PrintTo(const Placing& c, std::ostream* out) {
    *out << c.what;
}

class CentredOverPanel : public ::testing::TestWithParam<Placing> {};

TEST_P(CentredOverPanel, TheWindowsFrameStartsInTheRoom) {
    ScreenPanel above(ScreenPanel::Edge::top, 40);
    ScreenPanel below(ScreenPanel::Edge::bottom, 200);
    const QRect room = above.room().intersected(below.room());
    ASSERT_TRUE(ScreenPanel::reserved(above, below)) << "the panels reserve no strips";

    auto over = std::make_unique<QWidget>();
    over->setWindowTitle(QStringLiteral("Over"));
    over->resize(300, 120);
    over->show();
    const QPoint at(room.left() + 200, room.top() + GetParam().overAt);
    ASSERT_TRUE(frameMovedTo(over.get(), at)) << "the window to open over did not move there";

    QWidget placed;
    placed.resize(GetParam().size);
    const QPoint place = centredOver(placed, *over);
    EXPECT_EQ(place.y(), room.top()) << "the room starts at " << room.top();
    EXPECT_EQ(QRect(place, placed.size()).center().x(), over->frameGeometry().center().x())
        << "it is not centred over the window";
}

INSTANTIATE_TEST_SUITE_P(
    Placement, CentredOverPanel,
    ::testing::Values(Placing{"taller than the window at the top of the room", 0, {400, 500}},
                      Placing{"taller than the room", 200, {400, 900}}),
    [](const auto& info) { return testName(info.param.what); });

} // namespace
} // namespace orrindel::testing
