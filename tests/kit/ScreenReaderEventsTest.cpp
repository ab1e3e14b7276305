// Which of Qt's accessibility events a screen reader is told of: a combo box's choice only where
// the user makes it (the box has the keyboard, or its list is open), and a field's caret and
// selection only once its focus has been told.

#include "kit/ScreenReaderEvents.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace orrindel::kit {
namespace {

class ScreenReaderEventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        installScreenReaderEvents();
        auto* layout = new QVBoxLayout(&window);
        button = new QPushButton(QStringLiteral("Edit"));
        box = new QComboBox;
        box->addItems(
            {QStringLiteral("shared"), QStringLiteral("billing"), QStringLiteral("webshop")});
        field = new QLineEdit(QStringLiteral("api key"));
        for (QWidget* widget : {static_cast<QWidget*>(button), static_cast<QWidget*>(box),
                                static_cast<QWidget*>(field)})
            layout->addWidget(widget);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        button->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }, 30'000));
    }

    bool choiceHeard() {
        QAccessibleValueChangeEvent choice(box, box->currentText());
        return screenReaderHears(choice);
    }

    QWidget window;
    QPushButton* button = nullptr;
    QComboBox* box = nullptr;
    QLineEdit* field = nullptr;
};

// The window fills a picker the user isn't in: unheard. Changed on the box with the keyboard, or
// in its open list: heard. Other boxes' values and other events are heard as ever.
TEST_F(ScreenReaderEventsTest, AComboBoxsChoiceIsHeardOnlyWhereTheUserMakesIt) {
    box->setCurrentIndex(1);
    EXPECT_FALSE(choiceHeard()) << "the box has neither the keyboard nor its list open";

    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, 30'000));
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentIndex(), 2);
    EXPECT_TRUE(choiceHeard()) << "Down on the box with the keyboard";

    button->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }, 30'000));
    box->showPopup();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QApplication::activePopupWidget() != nullptr; }, 30'000));
    EXPECT_TRUE(choiceHeard()) << "the box's list is open";
    box->hidePopup();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QApplication::activePopupWidget() == nullptr; }, 30'000));
    button->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }, 30'000));
    EXPECT_FALSE(choiceHeard()) << "the list closed and the keyboard went elsewhere";

    QAccessibleEvent pressed(button, QAccessible::NameChanged);
    EXPECT_TRUE(screenReaderHears(pressed));
}

// Tab into a field that holds text: Qt selects it and moves the caret before it tells of the
// focus. Those are heard with the focus, not before it; once the focus is told, and in a field
// that has had the focus all along, every caret move and selection is heard.
TEST_F(ScreenReaderEventsTest, AFieldsCaretAndSelectionComeWithItsFocus) {
    struct Heard {
        bool caret = true;
        bool selection = true;
    };
    std::optional<Heard> asItTookTheFocus;
    // Asked where the field's own focus-in selects its text, as Qt's events are sent.
    class AskOnFocusIn : public QObject {
      public:
        explicit AskOnFocusIn(std::function<void()> ask) : ask_(std::move(ask)) {}

      protected:
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::FocusIn)
                ask_();
            return false;
        }

      private:
        std::function<void()> ask_;
    };
    const auto heardNow = [&] {
        QAccessibleTextCursorEvent caret(field, 7);
        QAccessibleTextSelectionEvent selection(field, 0, 7);
        return Heard{screenReaderHears(caret), screenReaderHears(selection)};
    };
    AskOnFocusIn ask([&] { asItTookTheFocus = heardNow(); });
    field->installEventFilter(&ask);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(field->hasFocus());
    ASSERT_TRUE(asItTookTheFocus.has_value());
    EXPECT_FALSE(asItTookTheFocus->caret) << "the caret, before the field's focus was told";
    EXPECT_FALSE(asItTookTheFocus->selection) << "the selection, before the field's focus was told";

    QAccessibleEvent focus(field, QAccessible::Focus);
    EXPECT_TRUE(screenReaderHears(focus));
    const Heard afterTheFocus = heardNow();
    EXPECT_TRUE(afterTheFocus.caret);
    EXPECT_TRUE(afterTheFocus.selection);

    // Where no focus is told (no screen reader listens), the events are heard again as soon as
    // the focus has moved.
    field->removeEventFilter(&ask);
    button->setFocus();
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(field->hasFocus());
    QCoreApplication::processEvents();
    const Heard later = heardNow();
    EXPECT_TRUE(later.caret);
    EXPECT_TRUE(later.selection);
}

} // namespace
} // namespace orrindel::kit
