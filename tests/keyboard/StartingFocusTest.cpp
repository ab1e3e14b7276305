// Where the focus starts in a window shown on the display: on the field asked for, even when
// something moved it while the window came up; where Qt puts it when the start is turned off.

#include "kit/StartingFocus.h"
#include "tests/keyboard/Keys.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

struct FocusForm {
    QWidget window;
    QLineEdit* first = new QLineEdit(&window);
    QLineEdit* second = new QLineEdit(&window);
    FocusForm() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
    }
};

TEST(StartingFocus, TheFieldHasFocusOnceTheWindowIsShown) {
    FocusForm form;
    kit::startingFocus(form.second);
    form.window.show();
    ASSERT_TRUE(becomesActive(&form.window));
    EXPECT_TRUE(eventually([&] { return form.second->hasFocus(); }));
}

TEST(StartingFocus, AFocusMovedWhileShowingGoesBackToTheField) {
    FocusForm form;
    kit::startingFocus(form.second);
    form.window.show();
    // Something moves the focus while the window comes up; the deferred assignment still wins.
    form.first->setFocus();
    ASSERT_TRUE(becomesActive(&form.window));
    EXPECT_TRUE(eventually([&] { return form.second->hasFocus(); }));
}

TEST(StartingFocus, DisabledLeavesTheFocusWhereQtPutsIt) {
    FocusForm form;
    kit::startingFocus(form.second, false);
    form.window.show();
    ASSERT_TRUE(becomesActive(&form.window));
    // Work deferred when the window showed runs before work deferred now.
    bool deferredRan = false;
    QTimer::singleShot(0, &form.window, [&] { deferredRan = true; });
    ASSERT_TRUE(eventually([&] { return deferredRan; }));
    EXPECT_TRUE(form.first->hasFocus());
}

} // namespace
} // namespace orrindel::testing
