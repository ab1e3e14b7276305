// What a screen reader is told about plain widgets: a window is a frame, a container a filler (a
// stack of pages too), a choice of buttons a group by its name; in a scroll area, what the window
// shows none of is not offered as showing.

#include "kit/PlainWidgetAccessible.h"
#include "kit/ChoiceGroup.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace orrindel::kit {
namespace {

// Showing, as AT-SPI reports it: neither invisible nor off screen.
bool showing(QAccessibleInterface* node) {
    return node && !node->state().invisible && !node->state().offscreen;
}

// Every node under `node` that is offered as showing, with all that holds it showing too.
void collectShowing(QAccessibleInterface* node, QList<QObject*>& found) {
    if (!showing(node))
        return;
    found << node->object();
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i)) {
            EXPECT_EQ(node->indexOfChild(child), i);
            collectShowing(child, found);
        }
}

class PlainWidgetAccessibleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        installPlainWidgetAccessibility();
        // A form taller than the scroll area around it: its top shows, its end does not.
        auto* layout = new QVBoxLayout(&window);
        area = new QScrollArea;
        area->setFixedHeight(150);
        area->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* form = new QVBoxLayout(content);
        top = new QPushButton(QStringLiteral("Copy"));
        form->addWidget(top);
        form->addSpacing(800);
        group = new QWidget;
        auto* inGroup = new QVBoxLayout(group);
        note = new QLineEdit;
        note->setAccessibleName(QStringLiteral("Note"));
        added = new QLabel(QStringLiteral("Added today"));
        inGroup->addWidget(note);
        inGroup->addWidget(added);
        form->addWidget(group);
        end = new QPushButton(QStringLiteral("Delete"));
        form->addWidget(end);
        area->setWidget(content);
        layout->addWidget(area);
        window.resize(300, 200);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QList<QObject*> offeredAsShowing() {
        QList<QObject*> found;
        collectShowing(QAccessible::queryAccessibleInterface(&window), found);
        return found;
    }

    QWidget window;
    QScrollArea* area = nullptr;
    QPushButton* top = nullptr;
    QWidget* group = nullptr;
    QLineEdit* note = nullptr;
    QLabel* added = nullptr;
    QPushButton* end = nullptr;
};

TEST_F(PlainWidgetAccessibleTest, WhatIsScrolledOutOfViewIsNotOfferedAsShowing) {
    QList<QObject*> shown = offeredAsShowing();
    EXPECT_TRUE(shown.contains(top));
    for (QObject* away : std::initializer_list<QObject*>{group, note, added, end})
        EXPECT_FALSE(shown.contains(away)) << away->metaObject()->className();
    EXPECT_FALSE(showing(QAccessible::queryAccessibleInterface(group)));

    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    shown = offeredAsShowing();
    EXPECT_FALSE(shown.contains(top));
    for (QObject* into : std::initializer_list<QObject*>{group, note, added, end})
        EXPECT_TRUE(shown.contains(into)) << into->metaObject()->className();
}

// A window of its own is a frame to a screen reader; a container in a window is a filler, also
// when it was described while it was still on its own, before it was put in the window.
TEST(PlainWidgetAccessibleRole, AWindowIsAWindowAndAContainerInOneIsNot) {
    installPlainWidgetAccessibility();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* container = new QWidget;
    QAccessibleInterface* described = QAccessible::queryAccessibleInterface(container);
    EXPECT_EQ(described->role(), QAccessible::Window);
    layout->addWidget(container);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(container)->role(), QAccessible::Client);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&window)->role(), QAccessible::Window);
}

// A stack of pages is a container like any other, which a screen reader doesn't name (Qt offers
// it as a layered pane, named before whatever takes the focus inside it); a widget that holds a
// choice of buttons is a group, named as the focus enters it.
TEST(PlainWidgetAccessibleRole, AStackOfPagesIsAFillerAndAChoiceOfButtonsAGroup) {
    installPlainWidgetAccessibility();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* pages = new QStackedWidget;
    pages->addWidget(new QLabel(QStringLiteral("one")));
    pages->addWidget(new QLabel(QStringLiteral("two")));
    layout->addWidget(pages);
    auto* choice = new QWidget;
    choice->setAccessibleName(QStringLiteral("Accent color"));
    auto* swatches = new QHBoxLayout(choice);
    std::vector<QAbstractButton*> buttons;
    for (const char* name : {"Starlight", "Sapphire"}) {
        buttons.push_back(new QPushButton(QString::fromLatin1(name)));
        swatches->addWidget(buttons.back());
    }
    makeChoiceGroup(buttons, choice);
    layout->addWidget(choice);
    auto* container = new QWidget;
    layout->addWidget(container);

    QAccessibleInterface* stack = QAccessible::queryAccessibleInterface(pages);
    EXPECT_EQ(stack->role(), QAccessible::Client);
    EXPECT_EQ(stack->childCount(), 2);
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(choice);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Accent color"));
    EXPECT_EQ(group->childCount(), 2);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(container)->role(), QAccessible::Client);
}

} // namespace
} // namespace orrindel::kit
