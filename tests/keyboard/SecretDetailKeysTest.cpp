// The secret's detail on the display, driven by keys: Escape leaves editing (asking first when
// something changed), Replace takes the keyboard to the new value, a tag's remove button comes
// right before the tag field in the Tab order, and the project picker opens from the keyboard with
// its menu within the window, marked in the accent; no key moves the secret, only a project chosen
// from the open menu does.

#include "app/editor/ConcealedTextEdit.h"
#include "app/editor/ProjectPicker.h"
#include "app/editor/SecretDetail.h"
#include "app/editor/TagField.h"
#include "app/selection/SelectionModel.h"
#include "kit/Chip.h"
#include "kit/Environment.h"
#include "tests/app/editor/EditorFixture.h"
#include "tests/app/support/AccessibilityGaps.h"
#include "tests/keyboard/Keys.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <optional>

namespace orrindel::testing {
namespace {

class SecretDetailKeys : public EditorFixture {
  protected:
    // API_KEY in my-app, selected, its pane shown, the window active.
    SecretDetail* showApiKey(std::vector<std::string> tags = {}) {
        addSecret("my-app", "API_KEY", std::move(tags));
        addSecret("my-app", "DB_URL");
        showProject("my-app");
        selectSecret("my-app/API_KEY");
        EXPECT_TRUE(becomesActive(&window()));
        EXPECT_TRUE(eventually([&] { return pane() != nullptr; }));
        return pane();
    }
    // The stop Shift+Tab reaches from `widget`.
    static QWidget* stopBefore(QWidget* widget) {
        widget->setFocus(Qt::TabFocusReason);
        if (!eventually([&] { return widget->hasFocus(); }))
            return nullptr;
        pressKey(Qt::Key_Backtab);
        QApplication::processEvents();
        return QApplication::focusWidget();
    }
};

TEST_F(SecretDetailKeys, EscapeCancelsAndAsksWhenThereAreChanges) {
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);
    detail->editButton()->click();
    ASSERT_TRUE(eventually([&] { return detail->nameField()->hasFocus(); }));
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(detail->isEditing());

    detail->editButton()->click();
    detail->replaceButton()->click();
    ASSERT_TRUE(detail->newValueRow()->isVisible());
    ASSERT_TRUE(eventually([&] { return detail->newValueEditor()->hasFocus(); }));
    QTest::keyClicks(detail->newValueEditor(), "new");
    pressKey(Qt::Key_Escape);
    QMessageBox* box = detail->confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Discard your changes to API_KEY?");
    EXPECT_EQ(box->informativeText(), "The new value you entered isn't stored anywhere else.");
    EXPECT_TRUE(detail->isCovered());
    EXPECT_FALSE(detail->publishesSave());

    // "Keep Editing" changes nothing.
    box->escapeButton()->click();
    EXPECT_TRUE(eventually([&] { return !detail->confirmation(); }));
    EXPECT_TRUE(detail->isEditing());
    EXPECT_EQ(detail->newText(), "new");

    detail->cancelButton()->click();
    box = detail->confirmation();
    ASSERT_NE(box, nullptr);
    for (auto* button : box->buttons())
        if (button->text() == "Discard")
            button->click();
    EXPECT_FALSE(detail->isEditing());
    EXPECT_TRUE(detail->newText().isEmpty());
    EXPECT_FALSE(model->selection().detailHasUnsavedChanges());
    EXPECT_EQ(memory->secret("my-app", "API_KEY")->value, toBytes("value of API_KEY"));
}

TEST_F(SecretDetailKeys, ReplaceTakesTheKeyboardToTheNewValueAndSaysWhatAnEmptyOneDoes) {
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);
    detail->editButton()->click();
    detail->replaceButton()->click();
    ASSERT_TRUE(eventually([&] { return detail->newValueEditor()->hasFocus(); }));
    EXPECT_EQ(detail->newValueCaption()->text(),
              "Done keeps the current value while this is empty.");
    EXPECT_EQ(detail->newValueEditor()->accessibleDescription(), detail->newValueCaption()->text());
    QTest::keyClicks(QApplication::focusWidget(), "s3cret");
    EXPECT_EQ(detail->newValueCaption()->text(),
              "Done replaces the current value. Cancel keeps it.");
}

TEST_F(SecretDetailKeys, TagRemoveButtonsComeWithTheirChipsInTheTabOrder) {
    SecretDetail* detail = showApiKey({"prod", "staging"});
    ASSERT_NE(detail, nullptr);
    detail->editButton()->click();
    TagField* tags = detail->tagField();
    ASSERT_TRUE(eventually([&] { return tags->chips().size() == 2u && tags->isVisible(); }));
    auto* input = tags->findChild<QLineEdit*>();
    QWidget* removeProd = tags->chips()[0]->removeButton();
    QWidget* removeStaging = tags->chips()[1]->removeButton();
    EXPECT_EQ(accessibleName(removeProd), "Remove prod");
    EXPECT_EQ(stopBefore(input), removeStaging);
    EXPECT_EQ(stopBefore(removeStaging), removeProd);

    // After a change the new chips take the same place.
    removeProd->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return removeProd->hasFocus(); }));
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(
        eventually([&] { return tags->chips().size() == 1u && tags->chips()[0]->isVisible(); }));
    EXPECT_EQ(stopBefore(input), tags->chips()[0]->removeButton());
}

TEST_F(SecretDetailKeys, TheProjectPickerOpensFromTheKeyboardWithoutMovingTheSecret) {
    addProject("web");
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);
    QComboBox* picker = detail->projectPicker();
    ASSERT_TRUE(picker->isEnabled());
    EXPECT_TRUE((picker->focusPolicy() & Qt::TabFocus) == Qt::TabFocus);
    const int shown = picker->currentIndex();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Space, Qt::Key_Return}) {
        picker->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(eventually([&] { return picker->hasFocus(); }));
        pressKey(key);
        EXPECT_TRUE(eventually([&] { return picker->view()->isVisible(); })) << key;
        picker->hidePopup();
        ASSERT_TRUE(eventually([&] { return !picker->view()->isVisible(); }));
        EXPECT_EQ(picker->currentIndex(), shown);
    }
    QWheelEvent wheel(QPointF(5, 5), picker->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(picker, &wheel);
    EXPECT_EQ(picker->currentIndex(), shown);
    QApplication::processEvents();
    EXPECT_TRUE(memory->secret("my-app", "API_KEY").has_value());
    EXPECT_FALSE(memory->secret("web", "API_KEY").has_value());
}

// Typed into the picker (as after a click on it and Escape), a letter, a digit or another sign
// opens the menu at the first project it starts, without choosing it; typed into the open menu it
// only marks that project there. Only a project chosen from the menu moves the secret.
TEST_F(SecretDetailKeys, NoTypedKeyMovesTheSecretOnlyAProjectChosenFromTheMenuDoes) {
    if (!hasXdotool())
        GTEST_SKIP() << "needs xdotool";
    for (const char* project : {"web", "2fa", "zeta"})
        addProject(project);
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);
    // The pane goes with a moved secret.
    QPointer<QComboBox> picker = detail->projectPicker();
    const QString shown = picker->currentText();
    ASSERT_EQ(shown, "my-app");
    auto moved = [&] {
        return !memory->secret("my-app", "API_KEY").has_value() || !picker ||
               picker->currentText() != shown;
    };
    KeysArrived arrived;

    struct Typed {
        const char* key;
        // Whether it opens the closed menu; else it does nothing there.
        bool opens;
        // The project the menu marks afterwards, checked for typed text; empty for the one shown.
        std::optional<QString> marked;
    };
    const Typed typed[] = {
        {"w", true, "web"},        {"shift+w", true, "web"}, {"2", true, "2fa"},
        {"KP_2", true, "2fa"},     {"s", true, "shared"},    {"minus", true, ""},
        {"period", true, ""},      {"underscore", true, ""}, {"space", true, ""},
        {"shift+space", true, ""}, {"shift+Down", true, {}}, {"shift+End", true, {}},
        {"ctrl+Home", false, {}},  {"ctrl+Down", false, {}}, {"alt+w", false, {}},
        {"Page_Up", true, {}},     {"Page_Down", true, {}},  {"Home", true, {}},
        {"End", true, {}},
    };
    for (bool menuOpen : {false, true}) {
        for (const Typed& t : typed) {
            // Each key on its own, not the next letter of a name typed into the menu.
            QTest::qWait(QApplication::keyboardInputInterval() + 100);
            const std::string what =
                std::string(t.key) + (menuOpen ? " in the open menu" : " on the picker");
            picker->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(eventually([&] { return picker->hasFocus(); })) << what;
            if (menuOpen) {
                picker->showPopup();
                ASSERT_TRUE(eventually([&] { return picker->view()->isVisible(); })) << what;
            }
            const int before = arrived.count();
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QString::fromLatin1(t.key)})) << what;
            ASSERT_TRUE(eventually([&] { return arrived.count() > before; })) << what;
            // What the key started runs its course.
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            ASSERT_FALSE(moved()) << what << " moved the secret";
            EXPECT_EQ(picker->view()->isVisible(), menuOpen || t.opens) << what;
            if (t.marked) {
                EXPECT_EQ(picker->view()->currentIndex().data().toString(),
                          t.marked->isEmpty() ? shown : *t.marked)
                    << what;
            }
            picker->hidePopup();
            ASSERT_TRUE(eventually([&] { return !picker->view()->isVisible(); }));
            ASSERT_FALSE(moved()) << what << " moved the secret";
        }
    }

    // Escape closes the menu as it was; Return chooses the marked project.
    picker->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(eventually([&] { return picker->hasFocus(); }));
    ASSERT_TRUE(xdotool({"key", "w"}));
    ASSERT_TRUE(eventually([&] { return picker->view()->isVisible(); }));
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(eventually([&] { return !picker->view()->isVisible(); }));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(moved()) << "Escape chose the marked project";
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    ASSERT_TRUE(xdotool({"key", "z"}));
    ASSERT_TRUE(eventually([&] {
        return picker->view()->isVisible() && picker->view()->currentIndex().data() == "zeta";
    }));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    EXPECT_TRUE(eventually([&] { return memory->secret("zeta", "API_KEY").has_value(); }))
        << "choosing from the menu didn't move the secret";
    EXPECT_FALSE(memory->secret("my-app", "API_KEY").has_value());
}

// While editing, Escape in the picker's open menu closes only the menu: the edit goes on, with the
// focus back on the picker. The keys come through the display, as a keyboard user gives them.
TEST_F(SecretDetailKeys, EscapeInTheOpenProjectMenuClosesOnlyTheMenu) {
    if (!hasXdotool())
        GTEST_SKIP() << "needs xdotool";
    addProject("web");
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);
    QComboBox* picker = detail->projectPicker();
    KeysArrived arrived;
    auto key = [&](const char* name) {
        const int before = arrived.count();
        return xdotool({QStringLiteral("key"), QString::fromLatin1(name)}) &&
               eventually([&] { return arrived.count() > before; });
    };
    QWidget* list = window().secretList()->list();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return list->hasFocus(); }));
    ASSERT_TRUE(key("ctrl+e"));
    ASSERT_TRUE(eventually([&] { return detail->isEditing() && detail->nameField()->hasFocus(); }));
    for (int press = 0; press < 20 && !picker->hasFocus(); ++press)
        ASSERT_TRUE(key("Tab"));
    ASSERT_TRUE(picker->hasFocus()) << "Tab never reached the project picker";
    ASSERT_TRUE(key("alt+Down"));
    ASSERT_TRUE(eventually([&] { return picker->view()->isVisible(); }));

    ASSERT_TRUE(key("Escape"));
    ASSERT_TRUE(eventually([&] { return !picker->view()->isVisible(); }));
    // What the key started runs its course.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(detail->isEditing()) << "Escape in the open menu left editing";
    EXPECT_TRUE(eventually([&] { return picker->hasFocus(); }));

    // The next Escape is the edit's own.
    ASSERT_TRUE(key("Escape"));
    EXPECT_TRUE(eventually([&] { return !detail->isEditing(); }));
    EXPECT_TRUE(memory->secret("my-app", "API_KEY").has_value());
}

// The menu marks the item under the keyboard in the accent, as the window's lists do, not in the
// menus' own colour.
TEST_F(SecretDetailKeys, TheProjectPickersMenuMarksItsItemInTheAccent) {
    addProject("web");
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);
    for (const kit::Accent& accent : {kit::Accent::ember(), kit::Accent::tide()}) {
        kit::setAccent(&window(), accent);
        QComboBox* picker = detail->projectPicker();
        picker->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(eventually([&] { return picker->hasFocus(); }));
        pressKey(Qt::Key_Down);
        QAbstractItemView* menu = picker->view();
        ASSERT_TRUE(eventually([&] { return menu->isVisible(); }));
        ASSERT_EQ(menu->currentIndex().data().toString(), "my-app");
        const QRect item = menu->visualRect(menu->currentIndex()) & menu->viewport()->rect();
        QColor drawn;
        EXPECT_TRUE(eventually([&] {
            // Right of the text, clear of it.
            drawn =
                menu->viewport()->grab().toImage().pixelColor(item.right() - 4, item.center().y());
            return drawn == accent.fill().resolve(picker);
        })) << accent.id.toStdString()
            << ": the marked item is " << drawn.name().toStdString() << ", not "
            << accent.fill().resolve(picker).name().toStdString();
        picker->hidePopup();
        ASSERT_TRUE(eventually([&] { return !menu->isVisible(); }));
    }
}

TEST_F(SecretDetailKeys, TheProjectPickersMenuKeepsWithinTheWindowWithALongName) {
    // Longer than the screen is wide.
    const std::string longName(300, 'p');
    addProject(longName);
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);
    QComboBox* picker = detail->projectPicker();
    picker->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return picker->hasFocus(); }));
    pressKey(Qt::Key_Return);
    QWidget* menu = picker->view()->window();
    ASSERT_TRUE(eventually([&] { return picker->view()->isVisible(); }));
    const QRect area(window().mapToGlobal(QPoint(0, 0)), window().size());
    EXPECT_TRUE(eventually([&] {
        const QRect shown(menu->mapToGlobal(QPoint(0, 0)), menu->size());
        return shown.left() >= area.left() && shown.right() <= area.right();
    })) << "the menu reaches from "
        << menu->mapToGlobal(QPoint(0, 0)).x() << " to "
        << menu->mapToGlobal(QPoint(menu->width(), 0)).x() << ", the window from " << area.left()
        << " to " << area.right() + 1;
    EXPECT_EQ(picker->view()->horizontalScrollBar()->maximum(), 0) << "the menu scrolls sideways";
    // Shortened on screen, whole for a screen reader.
    const int row = picker->findText(QString::fromStdString(longName));
    ASSERT_GE(row, 0);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(picker->view());
    ASSERT_NE(list, nullptr);
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i)
        names << list->child(i)->text(QAccessible::Name);
    EXPECT_TRUE(names.contains(QString::fromStdString(longName)));
    picker->hidePopup();
    ASSERT_TRUE(eventually([&] { return !picker->view()->isVisible(); }));
    EXPECT_TRUE(memory->secret("my-app", "API_KEY").has_value());
}

} // namespace
} // namespace orrindel::testing
