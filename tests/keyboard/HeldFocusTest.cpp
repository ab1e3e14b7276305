// Controls turned off for a while and on again keep the keyboard: while they are off no control
// has it, and it comes back once they are on, unless the user has put it somewhere meanwhile.

#include "app/common/HeldFocus.h"
#include "tests/app/support/AccessibilityGaps.h"
#include "tests/keyboard/Keys.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace orrindel::testing {
namespace {

struct Window {
    QWidget window;
    // The controls a run turns off, in a container as a view holds them.
    QWidget* controls = new QWidget(&window);
    QPushButton* run = new QPushButton(QStringLiteral("Run"), controls);
    QPushButton* other = new QPushButton(QStringLiteral("Other"), &window);
    QLineEdit* field = new QLineEdit(&window);

    Window() {
        (new QHBoxLayout(controls))->addWidget(run);
        auto* layout = new QHBoxLayout(&window);
        for (QWidget* each : {controls, static_cast<QWidget*>(other), static_cast<QWidget*>(field)})
            layout->addWidget(each);
        field->setAccessibleName(QStringLiteral("Field"));
    }
};

struct HoldCase {
    const char* name;
    // What the user does while the controls are off.
    std::function<void(Window&)> meanwhile;
    // Where the keyboard belongs once they are on again.
    std::function<QWidget*(Window&)> expected;
};

void PrintTo(const HoldCase& c, std::ostream* out) {
    *out << c.name;
}

std::string focusNow() {
    QWidget* focused = QApplication::focusWidget();
    return focused ? describe(focused) : std::string("nothing");
}

class HeldFocusKeys : public ::testing::TestWithParam<HoldCase> {};

TEST_P(HeldFocusKeys, ComesBackOnlyWhereTheUserLeftNoFocus) {
    const HoldCase& c = GetParam();
    Window w;
    w.window.show();
    ASSERT_TRUE(becomesActive(&w.window));
    w.run->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return w.run->hasFocus(); }));

    HeldFocus held;
    held.setEnabled(w.controls, false);
    ASSERT_FALSE(w.run->isEnabled());
    EXPECT_EQ(w.window.focusWidget(), nullptr) << "the focus went on to " << focusNow();
    c.meanwhile(w);
    QApplication::processEvents();
    held.setEnabled(w.controls, true);
    QWidget* expected = c.expected(w);
    EXPECT_TRUE(eventually([&] { return QApplication::focusWidget() == expected; }))
        << "the focus is on " << focusNow() << ", not on " << describe(expected);
}

INSTANTIATE_TEST_SUITE_P(, HeldFocusKeys,
                         ::testing::Values(HoldCase{"NothingMeanwhile", [](Window&) {},
                                                    [](Window& w) -> QWidget* { return w.run; }},
                                           // Tab from nowhere reaches the first control that is on.
                                           HoldCase{"TheUserTabbedOn",
                                                    [](Window& w) {
                                                        pressKey(Qt::Key_Tab);
                                                        ASSERT_TRUE(eventually([&] {
                                                            return w.other->hasFocus();
                                                        })) << focusNow();
                                                    },
                                                    [](Window& w) -> QWidget* { return w.other; }},
                                           HoldCase{"TheUserClickedTheField",
                                                    [](Window& w) {
                                                        QTest::mouseClick(w.field, Qt::LeftButton);
                                                        ASSERT_TRUE(eventually([&] {
                                                            return w.field->hasFocus();
                                                        })) << focusNow();
                                                    },
                                                    [](Window& w) -> QWidget* { return w.field; }}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orrindel::testing
