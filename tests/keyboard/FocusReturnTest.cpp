// The keyboard after a sheet that turned off the control it came from: it goes back to that control
// once the control is on again, unless the focus has moved on from where the sheet's absence left
// it, even if only for a while: then the user, or what the sheet did, chose its place.

#include "app/common/FocusReturn.h"
#include "app/shell/views/SceneWindow.h"
#include "tests/app/support/AccessibilityGaps.h"
#include "tests/keyboard/Keys.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace orrindel::testing {
namespace {

// One of the application's windows, as the sheets open over them.
struct Window {
    SceneWindow window{SceneWindow::Shape{.title = QStringLiteral("Window")},
                       std::make_unique<QWidget>()};
    QPushButton* opener = new QPushButton(QStringLiteral("Open"), window.content());
    // Where the focus goes while the opener is off.
    QPushButton* next = new QPushButton(QStringLiteral("Next"), window.content());
    QLineEdit* field = new QLineEdit(window.content());

    Window() {
        auto* layout = new QHBoxLayout(window.content());
        for (QWidget* each : {static_cast<QWidget*>(opener), static_cast<QWidget*>(next),
                              static_cast<QWidget*>(field)})
            layout->addWidget(each);
        field->setAccessibleName(QStringLiteral("Field"));
    }
};

struct ReturnCase {
    const char* name;
    // Once the sheet has closed (`finished`): turns the opener back on and does what the user or
    // the sheet's outcome does meanwhile.
    std::function<void(Window&)> afterClosing;
    // Where the keyboard belongs in the end.
    std::function<QWidget*(Window&)> expected;
    // Once the sheet is gone, while the opener may still be off: what the user does then.
    std::function<void(Window&)> afterGone = [](Window&) {};
};

void PrintTo(const ReturnCase& c, std::ostream* out) {
    *out << c.name;
}

class FocusReturn : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(FocusReturn, GoesBackToTheOpenerOnlyWhileTheFocusIsWhereTheSheetLeftIt) {
    const ReturnCase& c = GetParam();
    Window w;
    w.window.show();
    ASSERT_TRUE(becomesActive(&w.window));
    w.opener->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return w.opener->hasFocus(); }));

    // The sheet turns its opener off while it is up, as the sheets' marks do.
    auto* sheet = new QDialog(&w.window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    auto* inside = new QPushButton(QStringLiteral("Inside"), sheet);
    (new QHBoxLayout(sheet))->addWidget(inside);
    returnFocusAfter(sheet, w.opener);
    QObject::connect(sheet, &QDialog::finished, &w.window, [&] { c.afterClosing(w); });
    w.opener->setEnabled(false);
    ASSERT_EQ(w.window.focusWidget(), w.next) << "the focus didn't pass on";
    sheet->open();
    ASSERT_TRUE(eventually([&] { return inside->hasFocus(); }));

    QPointer<QDialog> open = sheet;
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(eventually([&] { return !open; }));
    c.afterGone(w);
    if (HasFatalFailure())
        return;
    QWidget* expected = c.expected(w);
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == expected; }))
        << "the focus is on "
        << (QApplication::focusWidget() ? describe(QApplication::focusWidget()) : "nothing")
        << ", not on " << describe(expected);
    // A late turn of the event loop changes nothing.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(QApplication::focusWidget(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    , FocusReturn,
    ::testing::Values(ReturnCase{"OpenerOnAtOnce", [](Window& w) { w.opener->setEnabled(true); },
                                 [](Window& w) -> QWidget* { return w.opener; }},
                      // Its view follows the model a turn of the event loop later.
                      ReturnCase{"OpenerOnLater",
                                 [](Window& w) {
                                     QTimer::singleShot(0, w.opener, [&w] {
                                         QTimer::singleShot(0, w.opener,
                                                            [&w] { w.opener->setEnabled(true); });
                                     });
                                 },
                                 [](Window& w) -> QWidget* { return w.opener; }},
                      // What the sheet did puts the keyboard in the field.
                      ReturnCase{"TheOutcomeChoseTheField",
                                 [](Window& w) {
                                     w.opener->setEnabled(true);
                                     w.field->setFocus(Qt::OtherFocusReason);
                                 },
                                 [](Window& w) -> QWidget* { return w.field; }},
                      // The user tabs on while the opener is still off; it comes on afterwards.
                      ReturnCase{"TheUserMovedOnBeforeTheOpenerWasOn",
                                 [](Window& w) {
                                     QTimer::singleShot(0, w.field, [&w] {
                                         QTimer::singleShot(0, w.field, [&w] {
                                             w.field->setFocus(Qt::TabFocusReason);
                                             w.opener->setEnabled(true);
                                         });
                                     });
                                 },
                                 [](Window& w) -> QWidget* { return w.field; }},
                      // The user tabs on and back to where the sheet left the focus; the opener
                      // comes on afterwards. The user chose that place.
                      ReturnCase{"TheUserMovedOnAndBackBeforeTheOpenerWasOn", [](Window&) {},
                                 [](Window& w) -> QWidget* { return w.next; },
                                 [](Window& w) {
                                     // Once the window has the keyboard back.
                                     ASSERT_TRUE(eventually([&] { return w.next->hasFocus(); }));
                                     pressKey(Qt::Key_Tab);
                                     ASSERT_TRUE(eventually([&] { return w.field->hasFocus(); }));
                                     pressKey(Qt::Key_Backtab);
                                     ASSERT_TRUE(eventually([&] { return w.next->hasFocus(); }));
                                     // The event loop has its turn before what comes next, as
                                     // between a user's keys.
                                     QTest::qWait(0);
                                     w.opener->setEnabled(true);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orrindel::testing
