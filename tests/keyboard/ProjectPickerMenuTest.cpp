// The project picker's menu on the display: a name longer than the room between the picker and the
// window's right edge, though not as long as the window is wide, moves the menu left to keep it
// within the window, whole.

#include "app/editor/SecretDetail.h"
#include "tests/app/editor/EditorFixture.h"
#include "tests/keyboard/Keys.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

class ProjectPickerMenu : public EditorFixture {};

TEST_F(ProjectPickerMenu, AMenuWiderThanTheRoomToTheRightMovesLeftWithinTheWindow) {
    addSecret("my-app", "API_KEY");
    showProject("my-app");
    selectSecret("my-app/API_KEY");
    ASSERT_TRUE(becomesActive(&window()));
    ASSERT_TRUE(eventually([&] { return pane() != nullptr; }));
    QComboBox* picker = pane()->projectPicker();
    const QRect area(window().mapToGlobal(QPoint(0, 0)), window().size());
    const int toTheRight = area.right() - picker->mapToGlobal(QPoint(0, 0)).x();
    // Wider than the room to the right of the picker by a good margin, well within the window.
    std::string name;
    while (picker->view()->fontMetrics().horizontalAdvance(QString::fromStdString(name)) <
           toTheRight + 120)
        name += 'm';
    ASSERT_LT(picker->view()->fontMetrics().horizontalAdvance(QString::fromStdString(name)),
              area.width() - 200);
    addProject(name);
    model->reload();
    ASSERT_TRUE(eventually([&] { return picker->findText(QString::fromStdString(name)) >= 0; }));

    picker->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return picker->hasFocus(); }));
    pressKey(Qt::Key_Return);
    QWidget* menu = picker->view()->window();
    ASSERT_TRUE(eventually([&] { return picker->view()->isVisible(); }));
    const auto shown = [&] { return QRect(menu->mapToGlobal(QPoint(0, 0)), menu->size()); };
    EXPECT_TRUE(eventually([&] { return area.contains(shown()); }))
        << "the menu reaches from " << shown().left() << " to " << shown().right()
        << ", the window from " << area.left() << " to " << area.right();
    // Whole: not narrowed to a shortened name.
    EXPECT_EQ(picker->view()->horizontalScrollBar()->maximum(), 0) << "the menu scrolls sideways";
    EXPECT_GE(menu->width(),
              picker->view()->fontMetrics().horizontalAdvance(QString::fromStdString(name)))
        << "the menu shortens the name";
    picker->hidePopup();
    ASSERT_TRUE(eventually([&] { return !picker->view()->isVisible(); }));
}

} // namespace
} // namespace orrindel::testing
