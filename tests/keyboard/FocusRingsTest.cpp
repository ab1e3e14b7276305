#include "kit/Chip.h"
#include "kit/CorvoButtonStyle.h"
#include "tests/keyboard/Keys.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

using Role = kit::CorvoButtonStyle::Role;

struct RoleCase {
    const char* text;
    Role role;
};

void PrintTo(const RoleCase& c, std::ostream* out) {
    *out << c.text;
}

// A field and a button of the role, in a window on the X display.
class FocusRings : public ::testing::TestWithParam<RoleCase> {
  protected:
    void SetUp() override {
        auto* layout = new QHBoxLayout(&window);
        field = new QLineEdit;
        layout->addWidget(field);
        button = kit::CorvoButtonStyle::make(QString::fromLatin1(GetParam().text), GetParam().role);
        layout->addWidget(button);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30'000));
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(eventually([&] { return field->hasFocus(); }));
    }
    QImage look() {
        button->repaint();
        return button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    QWidget window;
    QLineEdit* field = nullptr;
    QPushButton* button = nullptr;
};

TEST_P(FocusRings, AButtonReachedWithTabShowsItsFocusOnItsEdge) {
    const QImage without = look();
    pressKey(Qt::Key_Tab);
    ASSERT_TRUE(eventually([&] { return button->hasFocus(); }));
    const QImage with = look();
    ASSERT_EQ(without.size(), with.size());
    // Pixels that changed within 3 pixels of the edge: the ring.
    int changed = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            const bool edge = x < 3 || y < 3 || x >= with.width() - 3 || y >= with.height() - 3;
            if (edge && with.pixel(x, y) != without.pixel(x, y))
                ++changed;
        }
    EXPECT_GE(changed, with.width()) << "no focus ring around \"" << GetParam().text << "\"";
}

INSTANTIATE_TEST_SUITE_P(Roles, FocusRings,
                         ::testing::Values(RoleCase{"Skip Setup", Role::tertiary},
                                           RoleCase{"Delete Now", Role::destructivePlain},
                                           RoleCase{"Done", Role::primary},
                                           RoleCase{"Cancel", Role::secondary},
                                           RoleCase{"Delete", Role::destructiveOutlined}),
                         [](const auto& info) { return testName(info.param.text); });

TEST(ChipRemoveButton, IsAtLeastSixteenPixelsAndLiesInItsChip) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* chip = new kit::Chip("a-tag-of-thirty-two-characters-x", false, [] {});
    layout->addWidget(chip);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30'000));
    QAbstractButton* remove = chip->removeButton();
    ASSERT_TRUE(remove);
    EXPECT_GE(remove->width(), 16);
    EXPECT_GE(remove->height(), 16);
    EXPECT_TRUE(chip->rect().contains(remove->geometry())) << "the button reaches out of its chip";
}

} // namespace
} // namespace orrindel::testing
