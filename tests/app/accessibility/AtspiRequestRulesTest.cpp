// Requests any accessibility client may send, with arguments at and past each end: which reach
// Qt's bridge, which are answered before it, and which are refused.

#include "app/accessibility/AtspiRequestRules.h"
#include "app/accessibility/AtspiObjectReference.h"
#include "app/editor/ConcealedTextEdit.h"
#include "kit/ElidedComboBox.h"
#include "kit/ListAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDBusVariant>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <ostream>

namespace orrindel {
namespace {

using namespace Qt::StringLiterals;

// Names for the accessibles under test. The parameter tables are built before any fixture exists,
// so a row can't hold a pointer to a widget; it holds one of these, and node() turns it into a
// live interface during the test. A new name needs its own case there, or node() returns null and
// the check in judge() fails.
enum class Node { Root, List, Row, Field, Password, Lines, Slider, Button, HiddenField };
// One name for each alternative of the verdict that the parameterised test looks for. PassOn and
// PassOnAndAnswer are kept apart because the second carries values for a reply while the request
// still goes on to the bridge, and the first carries none.
enum class Expect { PassOn, PassOnAndAnswer, Answer, Refusal };

// One request and the verdict wanted for it. Rows fill this aggregate by position, so the order of
// the members is part of every table below. The last two have defaults, which lets a PassOn row
// stop after expect, while a refusal row has to write {} for the answer to reach the error behind
// it.
struct RuleCase {
    const char* what;
    Node node;
    // The interface the request is addressed to. To read or write a property this is kProperties,
    // and the interface that owns the property is then the first of the arguments.
    const char* interface;
    const char* member;
    // D-Bus type codes, one for each argument: i and u are signed and unsigned 32-bit numbers, s a
    // text, v a variant. It is written separately from the arguments, so a row has to keep the two
    // in step: "iu" goes with {7, 1u}, not with {7, 1}.
    const char* signature;
    QVariantList arguments;
    Expect expect;
    // The answer's values, or the last part of the refusal's error name.
    QVariantList answer = {};
    // Compared in the Refusal branch and nowhere else. It leaves out the common prefix, so
    // "InvalidArgs" stands for org.freedesktop.DBus.Error.InvalidArgs.
    const char* error = "";
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of RuleCase. Without it a failing row would be shown as raw bytes instead of by
// its description.
std::ostream& operator<<(std::ostream& out, const RuleCase& c) {
    return out << c.what;
}

constexpr auto kTable = "org.a11y.atspi.Table";
constexpr auto kText = "org.a11y.atspi.Text";
constexpr auto kEditable = "org.a11y.atspi.EditableText";
constexpr auto kAccessible = "org.a11y.atspi.Accessible";
constexpr auto kProperties = "org.freedesktop.DBus.Properties";
// The reply for an index that has no cell. The leading false says that nothing was found, the four
// numbers are row, column and the two extents, and the last false says that the cell isn't
// selected. All six must be there, since the caller unpacks a reply of fixed shape.
const QVariantList noCell{false, -1, -1, -1, -1, false};
// The reply where there is no word, sentence or line to give: no text, and -1 for both start and
// end. It differs from an empty item at a real place, such as the word after the end of the field,
// which is answered with 7 and 7.
const QVariantList noItem{QString(), -1, -1};

// A window of the controls whose descriptions Qt's bridge reads: a list of three rows (a table
// of one column), text fields, a slider and a button; and a field in a window never shown.
class AtspiRules : public ::testing::TestWithParam<RuleCase> {
  protected:
    // Runs before each test on a new fixture, so text, selections and values changed by one test
    // don't reach the next. The pointers set here belong to the window's children and are valid as
    // long as the window is.
    void SetUp() override {
        // Comes before any widget is made, and so before node() first asks for the list's
        // interface. Qt keeps the interface it has once made for an object, so a later call would
        // come too late for a list already queried.
        kit::installListAccessibility();
        auto* layout = new QVBoxLayout(&window);
        list = new QListView;
        // The view doesn't take ownership of a model, so the list is made its parent. Three texts
        // give rows 0 to 2 and the single column 0, hence cells with index 0 to 2; the rows of the
        // Tables suite test 3 as the first value past the end.
        list->setModel(new QStringListModel({"alpha", "beta", "gamma"}, list));
        // Seven characters, which the text rows count on: characters at 0 to 6, the end at 7, and
        // 8 as the first offset outside. The second word starts at 4, after the space at 3.
        field = new QLineEdit(QStringLiteral("abc def"));
        password = new QLineEdit(QStringLiteral("secret"));
        // This is a line edit like the one above, and the echo mode is what marks it as a
        // password. The rows for it expect an empty text, character 0 and noItem where the plain
        // field would give its content.
        password->setEchoMode(QLineEdit::Password);
        // Seven characters again, with the line break at 3, so the second line covers 4 to 7.
        // Offsets count the break as one character, which is why the first word by starts is
        // "one\n" from 0 to 4.
        lines = new QPlainTextEdit(QStringLiteral("one\ntwo"));
        slider = new QSlider(Qt::Horizontal);
        // The slider starts at 0, and the tests write 30, which lies inside the range, so a value
        // that was set is read back as it was given and not clamped.
        slider->setRange(0, 100);
        button = new QPushButton(QStringLiteral("Press"));
        // The casts give the braced list a single element type, without which the loop can't
        // deduce one. Adding a widget to the layout makes it a child of the window, which deletes
        // it in the end.
        for (QWidget* widget : {static_cast<QWidget*>(list), static_cast<QWidget*>(field),
                                static_cast<QWidget*>(password), static_cast<QWidget*>(lines),
                                static_cast<QWidget*>(slider), static_cast<QWidget*>(button)})
            layout->addWidget(widget);
        window.resize(400, 500);
        window.show();
        // Requests for places on the screen need a window that has been shown and laid out. A
        // fatal failure here makes GoogleTest skip the test body, so no test runs against widgets
        // without geometry.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Made after the window was shown and put into no layout, so it has neither a parent nor a
        // window on the screen. With no parent to delete it, the fixture owns it through the
        // unique_ptr.
        hiddenField = std::make_unique<QLineEdit>(QStringLiteral("never shown"));
    }

    // Looks the interface up anew at each call. The interfaces belong to Qt, so callers don't
    // delete them. The switch has no default, which lets a compiler warn about a name without a
    // case.
    QAccessibleInterface* node(Node which) {
        switch (which) {
        case Node::Root:
            // The application object itself stands for the root of the tree. It is no widget, and
            // judge() tells the rules about it through a separate flag.
            return QAccessible::queryAccessibleInterface(qApp);
        case Node::List:
            return QAccessible::queryAccessibleInterface(list);
        case Node::Row:
            // An item of the list, not a widget: the row "alpha". It is reached through its
            // parent, and the rows expect it to offer no Table interface, although the list around
            // it does.
            return QAccessible::queryAccessibleInterface(list)->child(0);
        case Node::Field:
            return QAccessible::queryAccessibleInterface(field);
        case Node::Password:
            return QAccessible::queryAccessibleInterface(password);
        case Node::Lines:
            return QAccessible::queryAccessibleInterface(lines);
        case Node::Slider:
            return QAccessible::queryAccessibleInterface(slider);
        case Node::Button:
            return QAccessible::queryAccessibleInterface(button);
        case Node::HiddenField:
            return QAccessible::queryAccessibleInterface(hiddenField.get());
        }
        return nullptr;
    }

    // Calls the rules directly, with the request put together by hand, so no bus and no running
    // bridge are involved. A verdict of PassOn therefore shows that the rules let a request
    // through, not what Qt would then reply.
    AtspiVerdict judge(Node which, const char* interface, const char* member, const char* signature,
                       const QVariantList& arguments) {
        QAccessibleInterface* asked = node(which);
        EXPECT_NE(asked, nullptr);
        // The flag says that the node is the application. It decides whether
        // org.a11y.atspi.Application is offered: GetLocale is passed on for the root and refused
        // as UnknownInterface for the field.
        return judgeAtspiRequest(*asked, which == Node::Root,
                                 AtspiRequest{QString::fromLatin1(interface),
                                              QString::fromLatin1(member),
                                              QString::fromLatin1(signature), arguments},
                                 busName);
    }

    // Has the form of a unique bus name. References to objects carry it, and the rows for a
    // missing child repeat the same text because a table can't reach a fixture member. Change one
    // and those rows no longer match.
    const QString busName = QStringLiteral(":1.42");
    // A member by value, so it goes with the fixture and takes the laid-out widgets with it. The
    // raw pointers below own nothing.
    QWidget window;
    QListView* list = nullptr;
    QLineEdit* field = nullptr;
    QLineEdit* password = nullptr;
    QPlainTextEdit* lines = nullptr;
    QSlider* slider = nullptr;
    QPushButton* button = nullptr;
    std::unique_ptr<QLineEdit> hiddenField;
};

// Runs once for every row of the three tables that follow. The kind of verdict is checked before
// its content, so a row fails on the wrong alternative first and on wrong values after that.
TEST_P(AtspiRules, RequestIsPassedOnAnsweredOrRefused) {
    const RuleCase& c = GetParam();
    // Kept in a local because std::get_if below returns pointers into it, which would dangle if
    // they were taken from a temporary.
    const AtspiVerdict verdict = judge(c.node, c.interface, c.member, c.signature, c.arguments);
    switch (c.expect) {
    case Expect::PassOn:
        EXPECT_TRUE(std::holds_alternative<atspi::PassOn>(verdict));
        break;
    case Expect::PassOnAndAnswer: {
        const auto* answer = std::get_if<atspi::PassOnAndAnswer>(&verdict);
        // std::get_if gives null when the verdict holds another alternative. The assertion has to
        // be a fatal one, since the next line reads through the pointer.
        ASSERT_NE(answer, nullptr);
        // A row that names no answer expects an empty list. That is the case for the application's
        // id: the request goes on to the bridge and the caller gets a reply without values.
        EXPECT_EQ(answer->values, c.answer);
        break;
    }
    case Expect::Answer: {
        const auto* answer = std::get_if<atspi::Answer>(&verdict);
        ASSERT_NE(answer, nullptr);
        // QVariant compares numbers by value even when their types differ, so this finds a wrong
        // number but not an int in the place of a uint. The number of values and their order
        // count.
        EXPECT_EQ(answer->values, c.answer);
        break;
    }
    case Expect::Refusal: {
        const auto* refusal = std::get_if<atspi::Refusal>(&verdict);
        ASSERT_NE(refusal, nullptr);
        EXPECT_EQ(refusal->name, "org.freedesktop.DBus.Error."_L1 + QLatin1StringView(c.error));
        // Asks for some message and leaves its wording open, so the text can be reworded without
        // touching the tables. The error name, which a client can act on, is compared in full.
        EXPECT_FALSE(refusal->message.isEmpty());
        break;
    }
    }
}

// The list has rows 0 to 2 and column 0. A cell named by row and column outside that is refused:
// (3, 0), (0, 1) and (-1, -1) all give InvalidArgs. A cell named by index is answered instead:
// index 3 gives noCell for the extents and -1 for its row. GetRowAtIndex with -1 is passed on,
// unlike the extents at -1. The last rows show the order of checks for a property: a node without
// the interface gives UnknownInterface, and on a node that has it an unknown name gives
// UnknownProperty.
INSTANTIATE_TEST_SUITE_P(
    Tables, AtspiRules,
    ::testing::Values(
        RuleCase{"row extent at -1, -1",
                 Node::List,
                 kTable,
                 "GetRowExtentAt",
                 "ii",
                 {-1, -1},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"row extent in a column the list lacks",
                 Node::List,
                 kTable,
                 "GetRowExtentAt",
                 "ii",
                 {0, 1},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"row extent past the last row",
                 Node::List,
                 kTable,
                 "GetRowExtentAt",
                 "ii",
                 {99, 0},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"row extent of the last row",
                 Node::List,
                 kTable,
                 "GetRowExtentAt",
                 "ii",
                 {2, 0},
                 Expect::PassOn},
        RuleCase{"column extent past the last row",
                 Node::List,
                 kTable,
                 "GetColumnExtentAt",
                 "ii",
                 {99, 0},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"cell -1, -1 selected",
                 Node::List,
                 kTable,
                 "IsSelected",
                 "ii",
                 {-1, -1},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"cell at a row the count names",
                 Node::List,
                 kTable,
                 "IsSelected",
                 "ii",
                 {3, 0},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"extents at index -1",
                 Node::List,
                 kTable,
                 "GetRowColumnExtentsAtIndex",
                 "i",
                 {-1},
                 Expect::Answer,
                 noCell},
        RuleCase{"extents at the cell count",
                 Node::List,
                 kTable,
                 "GetRowColumnExtentsAtIndex",
                 "i",
                 {3},
                 Expect::Answer,
                 noCell},
        RuleCase{"extents at 2^31-1",
                 Node::List,
                 kTable,
                 "GetRowColumnExtentsAtIndex",
                 "i",
                 {INT_MAX},
                 Expect::Answer,
                 noCell},
        RuleCase{"extents of the last cell",
                 Node::List,
                 kTable,
                 "GetRowColumnExtentsAtIndex",
                 "i",
                 {2},
                 Expect::PassOn},
        RuleCase{"accessible past the last row",
                 Node::List,
                 kTable,
                 "GetAccessibleAt",
                 "ii",
                 {3, 0},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"index of cell -1",
                 Node::List,
                 kTable,
                 "GetIndexAt",
                 "ii",
                 {-1, 0},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{
            "row of child 3", Node::List, kTable, "GetRowAtIndex", "i", {3}, Expect::Answer, {-1}},
        RuleCase{"column of child 2^31-1",
                 Node::List,
                 kTable,
                 "GetColumnAtIndex",
                 "i",
                 {INT_MAX},
                 Expect::Answer,
                 {-1}},
        RuleCase{"row of child -1", Node::List, kTable, "GetRowAtIndex", "i", {-1}, Expect::PassOn},
        RuleCase{"row of the first child",
                 Node::List,
                 kTable,
                 "GetRowAtIndex",
                 "i",
                 {0},
                 Expect::PassOn},
        RuleCase{"select a row past the last",
                 Node::List,
                 kTable,
                 "AddRowSelection",
                 "i",
                 {3},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"select the first row",
                 Node::List,
                 kTable,
                 "AddRowSelection",
                 "i",
                 {0},
                 Expect::PassOn},
        RuleCase{"column 1 selected",
                 Node::List,
                 kTable,
                 "IsColumnSelected",
                 "i",
                 {1},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"row description 2^31-1",
                 Node::List,
                 kTable,
                 "GetRowDescription",
                 "i",
                 {INT_MAX},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"a row's cell as a table",
                 Node::Row,
                 kTable,
                 "IsSelected",
                 "ii",
                 {0, 0},
                 Expect::Refusal,
                 {},
                 "UnknownInterface"},
        RuleCase{"a row's row count",
                 Node::Row,
                 kProperties,
                 "Get",
                 "ss",
                 {QString(kTable), QStringLiteral("NRows")},
                 Expect::Refusal,
                 {},
                 "UnknownInterface"},
        RuleCase{"the list's row count",
                 Node::List,
                 kProperties,
                 "Get",
                 "ss",
                 {QString(kTable), QStringLiteral("NRows")},
                 Expect::PassOn},
        RuleCase{"a method read as a property",
                 Node::List,
                 kProperties,
                 "Get",
                 "ss",
                 {QString(kTable), QStringLiteral("RowExtentAt")},
                 Expect::Refusal,
                 {},
                 "UnknownProperty"}));

// An index past the children is answered with the null reference, while a missing or wrongly typed
// argument is refused. Writing the slider's CurrentValue passes with 30.0 and with the whole
// number 30, but not with a text. Inserting into a button is refused as UnknownInterface although
// the offset is INT_MAX too, so the interface is checked before the arguments. Note the two names
// for things not offered: GetStringAtOffset and the whole Hypertext interface give UnknownMethod,
// whereas an interface that other nodes have gives UnknownInterface.
INSTANTIATE_TEST_SUITE_P(
    ChildrenAndArguments, AtspiRules,
    ::testing::Values(
        RuleCase{"child 3 of three",
                 Node::List,
                 kAccessible,
                 "GetChildAtIndex",
                 "i",
                 {3},
                 Expect::Answer,
                 {QVariant::fromValue(AtspiObjectReference::none(QStringLiteral(":1.42")))}},
        RuleCase{"child 2^31-1",
                 Node::List,
                 kAccessible,
                 "GetChildAtIndex",
                 "i",
                 {INT_MAX},
                 Expect::Answer,
                 {QVariant::fromValue(AtspiObjectReference::none(QStringLiteral(":1.42")))}},
        RuleCase{
            "the last child", Node::List, kAccessible, "GetChildAtIndex", "i", {2}, Expect::PassOn},
        RuleCase{"child -1", Node::List, kAccessible, "GetChildAtIndex", "i", {-1}, Expect::PassOn},
        RuleCase{"a child without its index",
                 Node::List,
                 kAccessible,
                 "GetChildAtIndex",
                 "",
                 {},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"a child by a text",
                 Node::List,
                 kAccessible,
                 "GetChildAtIndex",
                 "s",
                 {QStringLiteral("0")},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"a property without its name",
                 Node::List,
                 kProperties,
                 "Get",
                 "s",
                 {QString(kAccessible)},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"every property at once",
                 Node::List,
                 kProperties,
                 "GetAll",
                 "s",
                 {QString(kAccessible)},
                 Expect::Refusal,
                 {},
                 "NotSupported"},
        RuleCase{"a name written",
                 Node::Button,
                 kProperties,
                 "Set",
                 "ssv",
                 {QString(kAccessible), QStringLiteral("Name"),
                  QVariant::fromValue(QDBusVariant(QStringLiteral("x")))},
                 Expect::Refusal,
                 {},
                 "PropertyReadOnly"},
        RuleCase{"a value written",
                 Node::Slider,
                 kProperties,
                 "Set",
                 "ssv",
                 {QStringLiteral("org.a11y.atspi.Value"), QStringLiteral("CurrentValue"),
                  QVariant::fromValue(QDBusVariant(30.0))},
                 Expect::PassOn},
        RuleCase{"a value written as a text",
                 Node::Slider,
                 kProperties,
                 "Set",
                 "ssv",
                 {QStringLiteral("org.a11y.atspi.Value"), QStringLiteral("CurrentValue"),
                  QVariant::fromValue(QDBusVariant(QStringLiteral("x")))},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"a value written as a whole number",
                 Node::Slider,
                 kProperties,
                 "Set",
                 "ssv",
                 {QStringLiteral("org.a11y.atspi.Value"), QStringLiteral("CurrentValue"),
                  QVariant::fromValue(QDBusVariant(30))},
                 Expect::PassOn},
        RuleCase{"a value set without one",
                 Node::Slider,
                 "org.a11y.atspi.Value",
                 "SetCurrentValue",
                 "",
                 {},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"text inserted into a button",
                 Node::Button,
                 kEditable,
                 "InsertText",
                 "isi",
                 {INT_MAX, QStringLiteral("x"), 1},
                 Expect::Refusal,
                 {},
                 "UnknownInterface"},
        RuleCase{"a button's text",
                 Node::Button,
                 kText,
                 "GetText",
                 "ii",
                 {0, -1},
                 Expect::Refusal,
                 {},
                 "UnknownInterface"},
        RuleCase{"the application's locale",
                 Node::Root,
                 "org.a11y.atspi.Application",
                 "GetLocale",
                 "u",
                 {0u},
                 Expect::PassOn},
        RuleCase{"a field's locale as an application",
                 Node::Field,
                 "org.a11y.atspi.Application",
                 "GetLocale",
                 "u",
                 {0u},
                 Expect::Refusal,
                 {},
                 "UnknownInterface"},
        RuleCase{"the application's toolkit",
                 Node::Root,
                 kProperties,
                 "Get",
                 "ss",
                 {QStringLiteral("org.a11y.atspi.Application"), QStringLiteral("ToolkitName")},
                 Expect::PassOn},
        RuleCase{"the application's id, as the registry sets it",
                 Node::Root,
                 kProperties,
                 "Set",
                 "ssv",
                 {QStringLiteral("org.a11y.atspi.Application"), QStringLiteral("Id"),
                  QVariant::fromValue(QDBusVariant(7))},
                 Expect::PassOnAndAnswer},
        RuleCase{"the application's id set to a text",
                 Node::Root,
                 kProperties,
                 "Set",
                 "ssv",
                 {QStringLiteral("org.a11y.atspi.Application"), QStringLiteral("Id"),
                  QVariant::fromValue(QDBusVariant(QStringLiteral("7")))},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"the application's id read",
                 Node::Root,
                 kProperties,
                 "Get",
                 "ss",
                 {QStringLiteral("org.a11y.atspi.Application"), QStringLiteral("Id")},
                 Expect::PassOn},
        RuleCase{"a field's id as an application",
                 Node::Field,
                 kProperties,
                 "Set",
                 "ssv",
                 {QStringLiteral("org.a11y.atspi.Application"), QStringLiteral("Id"),
                  QVariant::fromValue(QDBusVariant(7))},
                 Expect::Refusal,
                 {},
                 "UnknownInterface"},
        RuleCase{"a method Qt doesn't have",
                 Node::Field,
                 kText,
                 "GetStringAtOffset",
                 "iu",
                 {0, 1u},
                 Expect::Refusal,
                 {},
                 "UnknownMethod"},
        RuleCase{"an interface Qt doesn't offer",
                 Node::List,
                 "org.a11y.atspi.Hypertext",
                 "GetLink",
                 "i",
                 {0},
                 Expect::Refusal,
                 {},
                 "UnknownMethod"},
        RuleCase{"a selection of a node other than a combo box",
                 Node::List,
                 "org.a11y.atspi.Selection",
                 "GetSelectedChild",
                 "i",
                 {0},
                 Expect::Refusal,
                 {},
                 "UnknownInterface"},
        RuleCase{"the node's introspection",
                 Node::List,
                 "org.freedesktop.DBus.Introspectable",
                 "Introspect",
                 "",
                 {},
                 Expect::PassOn}));

// Requests that read are lenient: in "abc def" GetText from -1 to INT_MAX gives everything, and
// from 5 to 2 nothing. Those that place, select or edit are strict: 7 is the last offset accepted
// and 8, -1 or INT_MAX are refused. Words by starts are cut at 0 and 4, so offset 7 gives "def"
// from 4 to 7; words by ends are cut at 3 and 7, so -1, read as the end, gives " def" from 3 to 7.
// An inserted length must fit the text sent with it: INT_MAX or -1 for "x" is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, AtspiRules,
    ::testing::Values(
        RuleCase{"the word at the end, by starts",
                 Node::Field,
                 kText,
                 "GetTextAtOffset",
                 "iu",
                 {7, 1u},
                 Expect::Answer,
                 {QStringLiteral("def"), 4, 7}},
        RuleCase{"the word at -1, by ends",
                 Node::Field,
                 kText,
                 "GetTextAtOffset",
                 "iu",
                 {-1, 2u},
                 Expect::Answer,
                 {QStringLiteral(" def"), 3, 7}},
        RuleCase{"the sentence at the end",
                 Node::Field,
                 kText,
                 "GetTextAtOffset",
                 "iu",
                 {7, 3u},
                 Expect::Answer,
                 {QStringLiteral("abc def"), 0, 7}},
        RuleCase{"the line at the end",
                 Node::Field,
                 kText,
                 "GetTextAtOffset",
                 "iu",
                 {7, 5u},
                 Expect::Answer,
                 {QStringLiteral("abc def"), 0, 7}},
        RuleCase{"the word before the end",
                 Node::Field,
                 kText,
                 "GetTextBeforeOffset",
                 "iu",
                 {7, 1u},
                 Expect::Answer,
                 {QStringLiteral("abc "), 0, 4}},
        RuleCase{"the word after the start",
                 Node::Field,
                 kText,
                 "GetTextAfterOffset",
                 "iu",
                 {0, 1u},
                 Expect::Answer,
                 {QStringLiteral("def"), 4, 7}},
        RuleCase{"the word after the end",
                 Node::Field,
                 kText,
                 "GetTextAfterOffset",
                 "iu",
                 {7, 1u},
                 Expect::Answer,
                 {QString(), 7, 7}},
        RuleCase{"a word past the end",
                 Node::Field,
                 kText,
                 "GetTextAtOffset",
                 "iu",
                 {8, 1u},
                 Expect::Answer,
                 noItem},
        RuleCase{"a sentence at 2^31-1",
                 Node::Field,
                 kText,
                 "GetTextAtOffset",
                 "iu",
                 {INT_MAX, 3u},
                 Expect::Answer,
                 noItem},
        RuleCase{"a boundary type the bus lacks",
                 Node::Field,
                 kText,
                 "GetTextAtOffset",
                 "iu",
                 {0, 7u},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"the line of the last word",
                 Node::Lines,
                 kText,
                 "GetTextAtOffset",
                 "iu",
                 {7, 5u},
                 Expect::Answer,
                 {QStringLiteral("two"), 4, 7}},
        RuleCase{"a word of a multi-line text",
                 Node::Lines,
                 kText,
                 "GetTextAtOffset",
                 "iu",
                 {2, 1u},
                 Expect::Answer,
                 {QStringLiteral("one\n"), 0, 4}},
        RuleCase{"a password's word",
                 Node::Password,
                 kText,
                 "GetTextAtOffset",
                 "iu",
                 {3, 1u},
                 Expect::Answer,
                 noItem},
        RuleCase{"a password's text",
                 Node::Password,
                 kText,
                 "GetText",
                 "ii",
                 {0, -1},
                 Expect::Answer,
                 {QString()}},
        RuleCase{"a password's character",
                 Node::Password,
                 kText,
                 "GetCharacterAtOffset",
                 "i",
                 {0},
                 Expect::Answer,
                 {0}},
        RuleCase{"text from -1 to 2^31-1",
                 Node::Field,
                 kText,
                 "GetText",
                 "ii",
                 {-1, INT_MAX},
                 Expect::Answer,
                 {QStringLiteral("abc def")}},
        RuleCase{"text to -1",
                 Node::Field,
                 kText,
                 "GetText",
                 "ii",
                 {4, -1},
                 Expect::Answer,
                 {QStringLiteral("def")}},
        RuleCase{"text backwards",
                 Node::Field,
                 kText,
                 "GetText",
                 "ii",
                 {5, 2},
                 Expect::Answer,
                 {QString()}},
        RuleCase{"the first character",
                 Node::Field,
                 kText,
                 "GetCharacterAtOffset",
                 "i",
                 {0},
                 Expect::Answer,
                 {int('a')}},
        RuleCase{"the character at the end",
                 Node::Field,
                 kText,
                 "GetCharacterAtOffset",
                 "i",
                 {7},
                 Expect::Answer,
                 {0}},
        RuleCase{"the character at -1",
                 Node::Field,
                 kText,
                 "GetCharacterAtOffset",
                 "i",
                 {-1},
                 Expect::Answer,
                 {0}},
        RuleCase{"ranges in an area",
                 Node::Field,
                 kText,
                 "GetBoundedRanges",
                 "iiiiuuu",
                 {0, 0, 100, 100, 0u, 0u, 0u},
                 Expect::Refusal,
                 {},
                 "NotSupported"},
        RuleCase{"a character's place past the end",
                 Node::Field,
                 kText,
                 "GetCharacterExtents",
                 "iu",
                 {8, 0u},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"the place at the end",
                 Node::Field,
                 kText,
                 "GetCharacterExtents",
                 "iu",
                 {7, 0u},
                 Expect::PassOn},
        RuleCase{"the caret at 2^31-1",
                 Node::Field,
                 kText,
                 "SetCaretOffset",
                 "i",
                 {INT_MAX},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{
            "the caret at the end", Node::Field, kText, "SetCaretOffset", "i", {7}, Expect::PassOn},
        RuleCase{"a selection past the end",
                 Node::Field,
                 kText,
                 "AddSelection",
                 "ii",
                 {0, 8},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"a selection from -1",
                 Node::Field,
                 kText,
                 "SetSelection",
                 "iii",
                 {0, -1, 3},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"the whole text selected",
                 Node::Field,
                 kText,
                 "SetSelection",
                 "iii",
                 {0, 0, 7},
                 Expect::PassOn},
        RuleCase{"attributes at -1",
                 Node::Field,
                 kText,
                 "GetAttributes",
                 "i",
                 {-1},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"a point in the window of a field never shown",
                 Node::HiddenField,
                 kText,
                 "GetOffsetAtPoint",
                 "iiu",
                 {0, 0, 1u},
                 Expect::Answer,
                 {-1}},
        RuleCase{"a point on the screen for a field never shown",
                 Node::HiddenField,
                 kText,
                 "GetOffsetAtPoint",
                 "iiu",
                 {0, 0, 0u},
                 Expect::PassOn},
        RuleCase{"2^31-1 characters inserted",
                 Node::Field,
                 kEditable,
                 "InsertText",
                 "isi",
                 {0, QStringLiteral("x"), INT_MAX},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"-1 characters inserted",
                 Node::Field,
                 kEditable,
                 "InsertText",
                 "isi",
                 {0, QStringLiteral("x"), -1},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"text inserted past the end",
                 Node::Field,
                 kEditable,
                 "InsertText",
                 "isi",
                 {8, QStringLiteral("x"), 1},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"text inserted at the end",
                 Node::Field,
                 kEditable,
                 "InsertText",
                 "isi",
                 {7, QStringLiteral("x"), 1},
                 Expect::PassOn},
        RuleCase{"text deleted to 2^31-1",
                 Node::Field,
                 kEditable,
                 "DeleteText",
                 "ii",
                 {0, INT_MAX},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"text cut from -1",
                 Node::Field,
                 kEditable,
                 "CutText",
                 "ii",
                 {-1, 3},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"},
        RuleCase{"the whole text copied",
                 Node::Field,
                 kEditable,
                 "CopyText",
                 "ii",
                 {0, 7},
                 Expect::PassOn},
        RuleCase{"a paste past the end",
                 Node::Field,
                 kEditable,
                 "PasteText",
                 "i",
                 {8},
                 Expect::Refusal,
                 {},
                 "InvalidArgs"}));

// Judging this request has an effect: the rules set the value themselves and leave nothing for the
// bridge to do. Writing the CurrentValue property, tested in the table above, takes the other way
// and is passed on.
TEST_F(AtspiRules, ASetValueIsSetHere) {
    const AtspiVerdict verdict =
        judge(Node::Slider, "org.a11y.atspi.Value", "SetCurrentValue", "d", {30.0});
    // An Answer without values is the reply of a method that returns nothing. Anything that passed
    // the request on would compare unequal here, even if the slider moved.
    EXPECT_EQ(verdict, AtspiVerdict(atspi::Answer{}));
    EXPECT_EQ(slider->value(), 30);
}

// Asked for the place of every offset there is, the range's place is the place of the text.
TEST_F(AtspiRules, ARangeToTheLargestOffsetIsTheWholeText) {
    // The real numbers depend on font and style, so none are written down. The range from 0 to 7
    // is measured first and serves as the yardstick for the other ways to ask for the same text.
    const AtspiVerdict whole = judge(Node::Field, kText, "GetRangeExtents", "iiu", {0, 7, 0u});
    const auto* expected = std::get_if<atspi::Answer>(&whole);
    ASSERT_NE(expected, nullptr);
    // The four values are x, y, width and height. The count is asserted before at(2) is read,
    // because reading past the end of a list is not allowed.
    ASSERT_EQ(expected->values.size(), 4);
    // Guards the comparisons below: if the text had no size, the ranges could agree without having
    // measured anything.
    EXPECT_GT(expected->values.at(2).toInt(), 0) << "the text has a width";
    // A start of -1 counts as 0 and an end past the text is pulled back to 7, so this is the first
    // range again. The next check reaches the same place with -1 as the end.
    EXPECT_EQ(judge(Node::Field, kText, "GetRangeExtents", "iiu", {-1, INT_MAX, 0u}), whole);
    EXPECT_EQ(judge(Node::Field, kText, "GetRangeExtents", "iiu", {0, -1, 0u}), whole);
    // A range that runs backwards holds no text. It is answered, not refused, with -1 and -1 for
    // the place and zero for width and height.
    EXPECT_EQ(judge(Node::Field, kText, "GetRangeExtents", "iiu", {5, 2, 0u}),
              AtspiVerdict(atspi::Answer{{-1, -1, 0, 0}}));
}

// A screen reader reads a line run by run of its attributes, and takes each run's end for where the
// next begins. The run at an offset holds it: for a text that tells of no attributes (a line
// edit, a combo box's chosen text), the whole text, at its end too; a text with attributes of its
// own keeps Qt's runs. Offsets outside the text are refused as for any text request.
TEST_F(AtspiRules, AnAttributeRunHoldsItsOffset) {
    // The one text of length 0 in this test. Its single valid offset, 0, is start and end at once,
    // and the run expected there is from 0 to 0.
    auto* empty = new QLineEdit;
    auto* box = new kit::ElidedComboBox;
    box->addItems({u"shared"_s, u"webshop"_s});
    // Chooses "webshop", seven characters like "abc def", so the same expected run of 0 to 7 fits
    // both nodes.
    box->setCurrentIndex(1);
    window.layout()->addWidget(empty);
    window.layout()->addWidget(box);
    // An empty map of texts to texts, in the very type the reply has. A bare QVariant would not
    // compare equal to it, though both hold no attribute.
    const QVariant noAttributes = QVariant::fromValue(QMap<QString, QString>());
    // Holds the interface itself and not a Node, because two of the texts are made in this test
    // and have no name in that enum.
    struct Case {
        QAccessibleInterface* node;
        const char* member;
        const char* signature;
        int offset;
        AtspiVerdict expected;
    };
    QAccessibleInterface* text = node(Node::Field);
    QAccessibleInterface* none = QAccessible::queryAccessibleInterface(empty);
    QAccessibleInterface* chosen = QAccessible::queryAccessibleInterface(box);
    QAccessibleInterface* lines = node(Node::Lines);
    // Builds the expected reply: no attributes, then start and end of the run. For length 7 that
    // is 0 and 7, whatever offset was asked about.
    const auto whole = [&](int length) {
        return AtspiVerdict(atspi::Answer{{noAttributes, 0, length}});
    };
    // For the field, offset 7 matters most: it lies behind the last character, and the run must
    // still reach from 0 to 7. A reader that takes the end of one run for the start of the next
    // would otherwise be handed a run that doesn't contain its offset. The multi-line text is
    // passed on at the start, inside the second line and at the end.
    const Case cases[] = {
        {text, "GetAttributeRun", "ib", 0, whole(7)},
        {text, "GetAttributeRun", "ib", 3, whole(7)},
        {text, "GetAttributeRun", "ib", 6, whole(7)},
        {text, "GetAttributeRun", "ib", 7, whole(7)},
        {text, "GetAttributes", "i", 6, whole(7)},
        {none, "GetAttributeRun", "ib", 0, whole(0)},
        {chosen, "GetAttributeRun", "ib", 6, whole(7)},
        {chosen, "GetAttributes", "i", 0, whole(7)},
        {lines, "GetAttributeRun", "ib", 0, atspi::PassOn{}},
        {lines, "GetAttributeRun", "ib", 5, atspi::PassOn{}},
        {lines, "GetAttributes", "i", 7, atspi::PassOn{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.node->text(QAccessible::Name).toStdString() << " "
                                          << c.member << "(" << c.offset << ")");
        QVariantList arguments{c.offset};
        // GetAttributeRun takes a boolean after the offset and GetAttributes doesn't. The list has
        // to match the signature, or the request would be refused for its arguments before the run
        // is looked at.
        if (QLatin1StringView(c.signature) == "ib"_L1)
            arguments << false;
        // Goes to the rules without judge(), which accepts a Node and nothing else. None of these
        // nodes is the application, hence the false.
        EXPECT_EQ(judgeAtspiRequest(*c.node, false,
                                    AtspiRequest{QString::fromLatin1(kText),
                                                 QString::fromLatin1(c.member),
                                                 QString::fromLatin1(c.signature), arguments},
                                    busName),
                  c.expected);
    }
    // The two nearest offsets outside the seven characters. Here -1 isn't read as the end of the
    // text, as it is when a word is asked for.
    for (int outside : {-1, 8})
        EXPECT_TRUE(std::holds_alternative<atspi::Refusal>(
            judge(Node::Field, kText, "GetAttributeRun", "ib", {outside, false})))
            << outside;
}

// A menu that opens from a menu item (a menu bar's menu, a submenu) is a menu, which a screen
// reader names before its item; any other node's role is Qt's, a context menu's too.
TEST_F(AtspiRules, AMenuBarsMenuIsAMenu) {
    // Made without a parent; setMenuBar() below hands it to the window, which then deletes it.
    auto* bar = new QMenuBar;
    QMenu* edit = bar->addMenu(u"&Edit"_s);
    edit->addAction(u"Copy"_s);
    // A submenu, opened by an item inside another menu and not by the bar. Both ways to open from
    // an item must give the same role.
    QMenu* sortBy = edit->addMenu(u"Sort By"_s);
    sortBy->addAction(u"Name"_s);
    window.layout()->setMenuBar(bar);
    // Has a parent widget but no item that opens it. It shows that the parent alone doesn't make a
    // node a menu for the rules.
    auto* rowMenu = new QMenu(list);
    rowMenu->addAction(u"Copy Name"_s);
    // Like judge(), for objects that have no Node. The requests for a role take no arguments, so
    // signature and list stay empty.
    const auto ask = [&](QObject* object, const char* member) {
        QAccessibleInterface* asked = QAccessible::queryAccessibleInterface(object);
        EXPECT_NE(asked, nullptr);
        return judgeAtspiRequest(
            *asked, false,
            AtspiRequest{
                QString::fromLatin1(kAccessible), QString::fromLatin1(member), QString(), {}},
            busName);
    };
    // The number of the menu role in AT-SPI. It is unsigned because the role is sent as a u.
    constexpr uint kMenu = 33;
    // Neither menu has been opened at this point, so the role must come from how the menu is
    // attached and not from its being on the screen.
    for (QMenu* menu : {edit, sortBy}) {
        SCOPED_TRACE(menu->title().toStdString());
        EXPECT_EQ(ask(menu, "GetRole"), AtspiVerdict(atspi::Answer{{kMenu}}));
        EXPECT_EQ(ask(menu, "GetRoleName"), AtspiVerdict(atspi::Answer{{u"menu"_s}}));
        EXPECT_EQ(ask(menu, "GetLocalizedRoleName"), AtspiVerdict(atspi::Answer{{u"menu"_s}}));
    }
    // A context menu, the bar itself and a node that has nothing to do with menus. For these the
    // rules must stand aside and leave the role to the bridge.
    for (QObject* other : {static_cast<QObject*>(rowMenu), static_cast<QObject*>(bar),
                           static_cast<QObject*>(button)}) {
        SCOPED_TRACE(other->metaObject()->className());
        EXPECT_EQ(ask(other, "GetRole"), AtspiVerdict(atspi::PassOn{}));
        EXPECT_EQ(ask(other, "GetRoleName"), AtspiVerdict(atspi::PassOn{}));
    }
}

// A copy or cut that assistive software asks of a secret value's editor goes where the editor's
// own Copy and Cut go, concealed, and never onto the clipboard in the clear.
TEST_F(AtspiRules, ACopyOrCutOfASecretValueIsConcealed) {
    // Collects, in order, what the editor hands to its copy callback. This stands in for the
    // concealed way out, so the test can tell it from the clipboard.
    QStringList copied;
    auto* value = new ConcealedTextEdit([&](const QString& text) { copied << text; });
    // Eleven characters, with the line break at 6 and the "l" at 7. The range from 0 to 8 used
    // below therefore runs across the break.
    value->setPlainText(QStringLiteral("s3cr3t\nline"));
    window.layout()->addWidget(value);
    // A widget added to a window already shown becomes visible once events have been handled, so
    // the test has to wait for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return value->isVisible(); }));
    // A marker, compared at the very end. If a copy or cut had also gone to the clipboard, it
    // would have replaced this text.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QAccessibleInterface* asked = QAccessible::queryAccessibleInterface(value);
    ASSERT_NE(asked, nullptr);
    // Both requests take a start and an end, so the signature is fixed here and the callers give
    // the member and the range.
    const auto judgeValue = [&](const char* member, const QVariantList& arguments) {
        return judgeAtspiRequest(*asked, false,
                                 AtspiRequest{QString::fromLatin1(kEditable),
                                              QString::fromLatin1(member), u"ii"_s, arguments},
                                 busName);
    };

    // An Answer with true says that the work is done here. A PassOn would let the bridge do the
    // copy as well.
    EXPECT_EQ(judgeValue("CopyText", {0, 8}), AtspiVerdict(atspi::Answer{{true}}));
    EXPECT_EQ(judgeValue("CutText", {0, 2}), AtspiVerdict(atspi::Answer{{true}}));
    // The copy took 0 to 8 and the cut 0 to 2, each reported once and in that order. The break
    // arrives as a plain line feed, not as the paragraph separator that a text cursor's selected
    // text uses in its place.
    EXPECT_EQ(copied, QStringList({u"s3cr3t\nl"_s, u"s3"_s}));
    // The cut also removed its two characters, leaving nine. Offsets in the requests that follow
    // count in this shorter text.
    EXPECT_EQ(value->toPlainText(), u"cr3t\nline"_s);
    EXPECT_TRUE(std::holds_alternative<atspi::Refusal>(judgeValue("CopyText", {0, 99})))
        << "an offset past the text is refused as for any text";
    // Comes after the editable cut so that both states are tested on one editor. From here on a
    // cut of a valid range must be refused, and with AccessDenied, which sets it apart from a
    // wrong offset.
    value->setReadOnly(true);
    const AtspiVerdict readOnlyCut = judgeValue("CutText", {0, 2});
    const auto* refusal = std::get_if<atspi::Refusal>(&readOnlyCut);
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->name, u"org.freedesktop.DBus.Error.AccessDenied"_s);
    EXPECT_EQ(value->toPlainText(), u"cr3t\nline"_s) << "a revealed value can't be cut";
    // Covers the whole sequence, the refused requests included.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_s);
}

// A combo box's selection, which Qt's bridge doesn't serve, is answered here: its one selected
// child is the chosen item of its menu, as a screen reader reads a combo box changed with its menu
// closed; nothing is chosen through it.
TEST_F(AtspiRules, AComboBoxsSelectionIsItsChosenItem) {
    auto* box = new kit::ElidedComboBox;
    box->addItems({u"shared"_s, u"billing"_s, u"webshop"_s});
    // Chooses the middle one of three, so there is an item on either side that must be reported as
    // not selected.
    box->setCurrentIndex(1);
    window.layout()->addWidget(box);
    box->show();
    QAccessibleInterface* asked = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(asked, nullptr);
    const auto judgeBox = [&](const char* interface, const char* member, const char* signature,
                              const QVariantList& arguments) {
        return judgeAtspiRequest(*asked, false,
                                 AtspiRequest{QString::fromLatin1(interface),
                                              QString::fromLatin1(member),
                                              QString::fromLatin1(signature), arguments},
                                 busName);
    };
    // Every reply compared in this test, save the last two, carries exactly one value, which this
    // wraps into a verdict.
    const auto answer = [](const QVariant& value) { return AtspiVerdict(atspi::Answer{{value}}); };
    // Turns an interface into the reference sent over the bus, and null into the reference that
    // means no object. Both carry the bus name, so the expected value is built with the same one
    // that the request was judged with.
    const auto reference = [&](QAccessibleInterface* node) {
        return QVariant::fromValue(node ? AtspiObjectReference::to(*node, busName)
                                        : AtspiObjectReference::none(busName));
    };
    constexpr auto kSelection = "org.a11y.atspi.Selection";
    // The first child of the combo box is the list of its menu, and that list's children are the
    // items. They can be reached although the menu is closed.
    QAccessibleInterface* billing = asked->child(0)->child(1);
    ASSERT_NE(billing, nullptr);
    // Makes sure that the path above ends at the chosen item, so the comparisons below can't agree
    // on some other child.
    ASSERT_EQ(billing->text(QAccessible::Name), u"billing"_s);

    // The list is compared whole and in order. Selection has to be in it, since a client asks for
    // an interface once the node has named it.
    EXPECT_EQ(judgeBox(kAccessible, "GetInterfaces", "", {}),
              answer(QStringList{u"org.a11y.atspi.Accessible"_s, u"org.a11y.atspi.Component"_s,
                                 u"org.a11y.atspi.Action"_s, u"org.a11y.atspi.Text"_s,
                                 u"org.a11y.atspi.Selection"_s}));
    struct Case {
        const char* member;
        const char* signature;
        QVariantList arguments;
        QVariant answer;
    };
    // The index means two things. For GetSelectedChild it counts selected children, so with item 1
    // chosen 0 gives "billing" and 1 gives none. For IsChildSelected it counts items, so 1 is true
    // and 0 is false. Index 3 is past the last item and is answered with false, not refused. The
    // three requests that would change the choice are answered with false too.
    const Case cases[] = {
        {"GetSelectedChild", "i", {0}, reference(billing)},
        {"GetSelectedChild", "i", {1}, reference(nullptr)},
        {"GetSelectedChild", "i", {-1}, reference(nullptr)},
        {"IsChildSelected", "i", {1}, true},
        {"IsChildSelected", "i", {0}, false},
        {"IsChildSelected", "i", {-1}, false},
        {"IsChildSelected", "i", {3}, false},
        {"SelectChild", "i", {2}, false},
        {"DeselectSelectedChild", "i", {0}, false},
        {"ClearSelection", "", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.member << "(" << c.arguments.value(0).toInt() << ")");
        EXPECT_EQ(judgeBox(kSelection, c.member, c.signature, c.arguments), answer(c.answer));
    }
    // A reply of false alone doesn't prove that nothing happened, so the box is asked as well,
    // after all the requests that tried to change it.
    EXPECT_EQ(box->currentIndex(), 1) << "a choice was made through the Selection interface";
    // A property read over the bus comes back inside a variant, so the count is wrapped in a
    // QDBusVariant. The replies of the methods above carry their values bare.
    EXPECT_EQ(judgeBox(kProperties, "Get", "ss",
                       {QString::fromLatin1(kSelection), u"NSelectedChildren"_s}),
              answer(QVariant::fromValue(QDBusVariant(1))));

    // Down on the closed box: the new choice is its selected child.
    box->setFocus();
    // Moves the choice from item 1 to item 2 without opening the menu, the way a keyboard user
    // changes it.
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentIndex(), 2);
    // Asked through the same interface pointer as before. The answer must follow the box's present
    // choice and not one remembered from the earlier requests.
    EXPECT_EQ(judgeBox(kSelection, "GetSelectedChild", "i", {0}),
              answer(reference(asked->child(0)->child(2))));

    // With nothing chosen, nothing is selected.
    box->setCurrentIndex(-1);
    EXPECT_EQ(judgeBox(kProperties, "Get", "ss",
                       {QString::fromLatin1(kSelection), u"NSelectedChildren"_s}),
              answer(QVariant::fromValue(QDBusVariant(0))));
    EXPECT_EQ(judgeBox(kSelection, "GetSelectedChild", "i", {0}), answer(reference(nullptr)));
    // With nothing chosen the box's current index is -1 as well. Simply comparing it with the
    // index asked for would report item -1 as selected, so -1 is tested next to 0.
    for (int index : {-1, 0})
        EXPECT_EQ(judgeBox(kSelection, "IsChildSelected", "i", {index}), answer(false))
            << "no item is selected, at index " << index;

    // Other nodes offer no selection, and list their interfaces as Qt's bridge does.
    EXPECT_TRUE(std::holds_alternative<atspi::PassOn>(
        judge(Node::Field, kAccessible, "GetInterfaces", "", {})));
    // The same request the combo box answered. A line edit is refused for lacking the interface,
    // before the index is of any interest.
    const AtspiVerdict fieldSelection =
        judge(Node::Field, kSelection, "GetSelectedChild", "i", {0});
    const auto* refusal = std::get_if<atspi::Refusal>(&fieldSelection);
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->name, u"org.freedesktop.DBus.Error.UnknownInterface"_s);
}

} // namespace
} // namespace orrindel
