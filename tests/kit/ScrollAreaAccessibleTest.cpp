// A screen reader counts a scroll area's children in one request and asks for each in the next;
// a scroll bar that hides in between leaves an index the area no longer has.

#include "kit/ScrollAreaAccessible.h"

#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace orrindel::kit {
namespace {

// Q_OBJECT gives the class a name of its own in Qt's meta-object system, and Qt looks up
// accessible interfaces by class name. This case shows that a subclass is served as its base is.
class TallContentArea : public QScrollArea {
    Q_OBJECT
};

struct AreaCase {
    const char* name;
    // A function rather than a widget, because the cases are built before main runs, when no
    // QApplication exists yet to make widgets with.
    std::function<QAbstractScrollArea*()> make;
};

class ScrollAreaChildren : public ::testing::TestWithParam<AreaCase> {};

TEST_P(ScrollAreaChildren, AChildAskedForAfterItsScrollBarHidIsNoChild) {
    installScrollAreaAccessibility();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QAbstractScrollArea* area = GetParam().make();
    // Always on, so the bar is there even though the areas have no content to scroll.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(area);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(area);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Client);
    // Kept as the reader's stale count: 2 here, while the area has only 1 child once the bar
    // hides.
    const int counted = node->childCount();
    ASSERT_EQ(counted, 2) << "the viewport and the vertical scroll bar";
    EXPECT_EQ(node->child(0)->object(), area->viewport());
    EXPECT_EQ(node->indexOfChild(node->child(1)), 1);

    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ASSERT_EQ(node->childCount(), 1);
    // Runs from index 1, the bar's old place, through 65, so indexes far past the end must give
    // null as well as the one just lost.
    for (int index = counted - 1; index < counted + 64; ++index)
        EXPECT_EQ(node->child(index), nullptr) << "index " << index;
    EXPECT_EQ(node->child(-1), nullptr);
    EXPECT_EQ(node->child(0)->object(), area->viewport());
}

// The case names become part of the test names, where gtest takes only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Areas, ScrollAreaChildren,
    ::testing::Values(AreaCase{"ScrollArea", [] { return new QScrollArea; }},
                      AreaCase{"AbstractScrollArea", [] { return new QAbstractScrollArea; }},
                      AreaCase{"ScrollAreaOfItsOwnClass", [] { return new TallContentArea; }}),
    [](const ::testing::TestParamInfo<AreaCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace orrindel::kit

#include "ScrollAreaAccessibleTest.moc"
