// A client on the accessibility bus presses a control, changes a selection in it or gives it the
// focus only where the user could at that moment: a control that is enabled, showing, in a window
// no modal window keeps from the keyboard. A menu that is open and a combo box's open list take
// the keyboard over any window, so their items can be pressed whatever stands behind them.
// Everything else is refused at once, before Qt's bridge could act on it.

#include "app/accessibility/AtspiRequestRules.h"
#include "kit/ListAccessible.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStringListModel>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace orrindel {
namespace {

using namespace Qt::StringLiterals;

constexpr auto kAction = "org.a11y.atspi.Action";
constexpr auto kComponent = "org.a11y.atspi.Component";
constexpr auto kTable = "org.a11y.atspi.Table";
constexpr auto kSelection = "org.a11y.atspi.Selection";
constexpr auto kText = "org.a11y.atspi.Text";
const QString kBusName = u":1.42"_s;

bool refused(const AtspiVerdict& verdict) {
    const auto* refusal = std::get_if<atspi::Refusal>(&verdict);
    return refusal && refusal->name == "org.freedesktop.DBus.Error.AccessDenied"_L1 &&
           !refusal->message.isEmpty();
}

std::string told(const AtspiVerdict& verdict) {
    if (const auto* refusal = std::get_if<atspi::Refusal>(&verdict))
        return (refusal->name + u": "_s + refusal->message).toStdString();
    return std::holds_alternative<atspi::PassOn>(verdict) ? "handed to the bridge" : "answered";
}

AtspiVerdict ask(QAccessibleInterface* node, const char* interface, const char* member,
                 const char* signature, const QVariantList& arguments) {
    EXPECT_NE(node, nullptr);
    if (!node)
        return atspi::Answer{};
    return judgeAtspiRequest(*node, false,
                             AtspiRequest{QString::fromLatin1(interface),
                                          QString::fromLatin1(member),
                                          QString::fromLatin1(signature), arguments},
                             kBusName);
}

// Shows `widget`'s window and waits until it is up.
void showUp(QWidget* widget) {
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
}

// A window with a panel of controls, each offering what a client may ask of it; the states put
// the panel, or what stands around it, where the user can or can't reach it (the cases' tables
// reach into it).
class AtspiUseGate : public ::testing::Test {
  public:
    void SetUp() override {
        auto* controls = new QVBoxLayout(panel);
        list->setModel(new QStringListModel({u"API_KEY"_s, u"DB_URL"_s, u"QUEUE_URL"_s}, list));
        list->setCurrentIndex(list->model()->index(1, 0));
        tabs->addTab(u"General"_s);
        tabs->addTab(u"Backups"_s);
        box->addItems({u"shared"_s, u"webshop"_s, u"billing"_s});
        field->setText(u"https://db.example.com"_s);
        field->setCursorPosition(3);
        field->setReadOnly(true);
        for (QWidget* widget : {static_cast<QWidget*>(button), static_cast<QWidget*>(check),
                                static_cast<QWidget*>(list), static_cast<QWidget*>(tabs),
                                static_cast<QWidget*>(box), static_cast<QWidget*>(field)})
            controls->addWidget(widget);
        (new QVBoxLayout(&window))->addWidget(panel);
        window.resize(400, 500);
        showUp(&window);
    }

    // A modal alert over the window, as "Delete DB_URL?" stands over the main window.
    QDialog* alert() {
        if (!alert_) {
            alert_ = new QDialog(&window);
            alert_->setWindowModality(Qt::WindowModal);
            (new QVBoxLayout(alert_))->addWidget(new QPushButton(u"Cancel"_s));
            showUp(alert_);
        }
        return alert_;
    }

    // Lists are described as the application describes them, from their making on.
    const bool listsDescribed = (kit::installListAccessibility(), true);
    QWidget window;
    // Windows of their own beside it, closed before it.
    std::vector<std::unique_ptr<QWidget>> others;
    QWidget* panel = new QWidget;
    QPushButton* button = new QPushButton(u"Add Secret"_s);
    QCheckBox* check = new QCheckBox(u"Copy on select"_s);
    QListView* list = new QListView;
    QTabBar* tabs = new QTabBar;
    QComboBox* box = new QComboBox;
    // Read-only, as the pane's value is shown: the caret still moves and text is still selected.
    QLineEdit* field = new QLineEdit;

  private:
    QDialog* alert_ = nullptr;
};

// Something a client may ask of one of the panel's controls.
struct Use {
    const char* what;
    std::function<QAccessibleInterface*(AtspiUseGate&)> node;
    const char* interface;
    const char* member;
    const char* signature;
    QVariantList arguments;
};

std::ostream& operator<<(std::ostream& out, const Use& use) {
    return out << use.what;
}

QAccessibleInterface* described(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

QAccessibleInterface* buttonOf(AtspiUseGate& t) {
    return described(t.button);
}
QAccessibleInterface* checkOf(AtspiUseGate& t) {
    return described(t.check);
}
QAccessibleInterface* listOf(AtspiUseGate& t) {
    return described(t.list);
}
QAccessibleInterface* rowOf(AtspiUseGate& t) {
    return described(t.list)->child(0);
}
// A tab stands for no widget of its own: its tab bar shows it or not, in its window.
QAccessibleInterface* tabOf(AtspiUseGate& t) {
    return described(t.tabs)->child(1);
}
QAccessibleInterface* boxOf(AtspiUseGate& t) {
    return described(t.box);
}
QAccessibleInterface* fieldOf(AtspiUseGate& t) {
    return described(t.field);
}

const Use kUses[] = {
    {"a button's press", buttonOf, kAction, "DoAction", "i", {0}},
    {"a check box's toggle", checkOf, kAction, "DoAction", "i", {0}},
    {"a list row's selection by its action", rowOf, kAction, "DoAction", "i", {0}},
    {"a tab's press", tabOf, kAction, "DoAction", "i", {0}},
    {"a combo box's action", boxOf, kAction, "DoAction", "i", {0}},
    {"the focus to a button", buttonOf, kComponent, "GrabFocus", "", {}},
    {"the focus to a list", listOf, kComponent, "GrabFocus", "", {}},
    {"a row added to a list's selection", listOf, kTable, "AddRowSelection", "i", {0}},
    {"a row taken from a list's selection", listOf, kTable, "RemoveRowSelection", "i", {1}},
    {"a column added to a list's selection", listOf, kTable, "AddColumnSelection", "i", {0}},
    {"a column taken from a list's selection", listOf, kTable, "RemoveColumnSelection", "i", {0}},
    {"a combo box's item selected", boxOf, kSelection, "SelectChild", "i", {2}},
    {"a combo box's item deselected", boxOf, kSelection, "DeselectChild", "i", {0}},
    {"a combo box's selected item deselected",
     boxOf,
     kSelection,
     "DeselectSelectedChild",
     "i",
     {0}},
    {"every item of a combo box selected", boxOf, kSelection, "SelectAll", "", {}},
    {"a combo box's selection cleared", boxOf, kSelection, "ClearSelection", "", {}},
    {"a field's caret moved", fieldOf, kText, "SetCaretOffset", "i", {8}},
    {"a field's text selected", fieldOf, kText, "AddSelection", "ii", {0, 5}},
    {"a field's selection moved", fieldOf, kText, "SetSelection", "iii", {0, 8, 10}},
    {"a field's selection taken away", fieldOf, kText, "RemoveSelection", "i", {0}},
};

AtspiVerdict ask(AtspiUseGate& t, const Use& use) {
    return ask(use.node(t), use.interface, use.member, use.signature, use.arguments);
}

// Where the panel stands.
struct Where {
    const char* what;
    std::function<void(AtspiUseGate&)> put;
};

std::ostream& operator<<(std::ostream& out, const Where& where) {
    return out << where.what;
}

const Where kOutOfReach[] = {
    {"hidden", [](AtspiUseGate& t) { t.panel->hide(); }},
    {"never shown",
     [](AtspiUseGate& t) {
         t.panel->setParent(new QWidget(&t.window, Qt::Window));
         t.panel->show();
     }},
    {"turned off", [](AtspiUseGate& t) { t.panel->setEnabled(false); }},
    {"in a window turned off", [](AtspiUseGate& t) { t.window.setEnabled(false); }},
    {"behind a modal alert", [](AtspiUseGate& t) { t.alert(); }},
    {"behind an alert with a menu open over it",
     [](AtspiUseGate& t) {
         auto* menu = new QMenu(t.alert());
         menu->addAction(u"Copy"_s);
         menu->popup(t.alert()->mapToGlobal(QPoint(10, 10)));
         ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
     }},
    {"behind an application-modal dialog of another window",
     [](AtspiUseGate& t) {
         auto* dialog = t.others.emplace_back(std::make_unique<QDialog>()).get();
         dialog->setWindowModality(Qt::ApplicationModal);
         showUp(dialog);
     }},
};

const Where kWithinReach[] = {
    {"in its window", [](AtspiUseGate&) {}},
    {"inside the modal alert",
     [](AtspiUseGate& t) {
         t.alert()->layout()->addWidget(t.panel);
         t.panel->show();
     }},
    {"in another window while an alert stands over the first",
     [](AtspiUseGate& t) {
         auto* other = t.others.emplace_back(std::make_unique<QWidget>()).get();
         (new QVBoxLayout(other))->addWidget(t.panel);
         showUp(other);
         t.alert();
     }},
};

class AtspiUseGateOutOfReach : public AtspiUseGate,
                               public ::testing::WithParamInterface<std::tuple<Use, Where>> {};

TEST_P(AtspiUseGateOutOfReach, IsRefused) {
    const auto& [use, where] = GetParam();
    const AtspiVerdict before = ask(*this, use);
    ASSERT_FALSE(std::holds_alternative<atspi::Refusal>(before))
        << "refused in its window: " << told(before);
    where.put(*this);
    const AtspiVerdict verdict = ask(*this, use);
    EXPECT_TRUE(refused(verdict)) << told(verdict);
}

// A case's name: the use and the state in words, joined by underscores.
std::string caseName(const ::testing::TestParamInfo<std::tuple<Use, Where>>& info) {
    std::string name;
    for (const char* words : {std::get<0>(info.param).what, std::get<1>(info.param).what}) {
        if (!name.empty())
            name += "__";
        for (const char* at = words; *at; ++at)
            name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(States, AtspiUseGateOutOfReach,
                         ::testing::Combine(::testing::ValuesIn(kUses),
                                            ::testing::ValuesIn(kOutOfReach)),
                         caseName);

class AtspiUseGateWithinReach : public AtspiUseGate,
                                public ::testing::WithParamInterface<std::tuple<Use, Where>> {};

TEST_P(AtspiUseGateWithinReach, IsTaken) {
    const auto& [use, where] = GetParam();
    where.put(*this);
    const AtspiVerdict verdict = ask(*this, use);
    EXPECT_FALSE(std::holds_alternative<atspi::Refusal>(verdict)) << told(verdict);
}

INSTANTIATE_TEST_SUITE_P(States, AtspiUseGateWithinReach,
                         ::testing::Combine(::testing::ValuesIn(kUses),
                                            ::testing::ValuesIn(kWithinReach)),
                         caseName);

// A popup's items: a menu's and a combo box's list. Each case opens (or leaves closed) a popup
// and names one of its items, which is pressed (DoAction) or not.
struct PopupItem {
    const char* what;
    std::function<QAccessibleInterface*(AtspiUseGate&)> item;
    bool pressable;
};

std::ostream& operator<<(std::ostream& out, const PopupItem& c) {
    return out << c.what;
}

// A menu of three items, the second turned off and the third hidden (and so turned off), opened
// from `from` or left closed; a menu of no window's when `from` is none.
QMenu* menuIn(AtspiUseGate& t, QWidget* from, bool open) {
    QMenu* menu = from
                      ? new QMenu(from)
                      : static_cast<QMenu*>(t.others.emplace_back(std::make_unique<QMenu>()).get());
    menu->addAction(u"Copy Name"_s);
    menu->addAction(u"Paste"_s)->setEnabled(false);
    menu->addAction(u"Reveal"_s)->setVisible(false);
    if (open) {
        menu->popup(from ? from->mapToGlobal(QPoint(10, 10)) : QPoint(10, 10));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    }
    return menu;
}

// The open list of the combo box, put in `where` first.
QAccessibleInterface* listedItem(AtspiUseGate& t, QWidget* where, bool open) {
    where->layout()->addWidget(t.box);
    t.box->show();
    if (open) {
        t.box->showPopup();
        EXPECT_TRUE(QTest::qWaitFor([&] { return t.box->view()->isVisible(); }, 30'000));
    }
    return described(t.box)->child(0)->child(2);
}

const PopupItem kPopupItems[] = {
    {"an item of a menu open over the window",
     [](AtspiUseGate& t) { return described(menuIn(t, t.button, true))->child(0); }, true},
    {"an item of a menu open over the alert, the active modal window",
     [](AtspiUseGate& t) { return described(menuIn(t, t.alert(), true))->child(0); }, true},
    {"an item of a menu of no window's, open while an application-modal dialog shows",
     [](AtspiUseGate& t) {
         auto* dialog = t.others.emplace_back(std::make_unique<QDialog>()).get();
         dialog->setWindowModality(Qt::ApplicationModal);
         showUp(dialog);
         return described(menuIn(t, nullptr, true))->child(0);
     },
     true},
    {"an item of a closed menu",
     [](AtspiUseGate& t) { return described(menuIn(t, t.button, false))->child(0); }, false},
    {"an item turned off in an open menu",
     [](AtspiUseGate& t) { return described(menuIn(t, t.alert(), true))->child(1); }, false},
    {"a hidden item of an open menu",
     [](AtspiUseGate& t) { return described(menuIn(t, t.alert(), true))->child(2); }, false},
    {"a menu bar's menu behind the alert",
     [](AtspiUseGate& t) {
         auto* bar = new QMenuBar;
         bar->addMenu(u"&File"_s)->addAction(u"Import .env"_s);
         t.window.layout()->setMenuBar(bar);
         bar->show();
         t.alert();
         return described(bar)->child(0);
     },
     false},
    {"an item of a combo box's open list in the alert",
     [](AtspiUseGate& t) { return listedItem(t, t.alert(), true); }, true},
    {"an item of a combo box's closed list in the alert",
     [](AtspiUseGate& t) { return listedItem(t, t.alert(), false); }, false},
};

class AtspiUseGatePopups : public AtspiUseGate, public ::testing::WithParamInterface<PopupItem> {};

TEST_P(AtspiUseGatePopups, AnItemIsPressedOnlyWhileItsPopupIsOpen) {
    QAccessibleInterface* item = GetParam().item(*this);
    ASSERT_NE(item, nullptr);
    const AtspiVerdict verdict = ask(item, kAction, "DoAction", "i", {0});

    if (GetParam().pressable)
        EXPECT_FALSE(std::holds_alternative<atspi::Refusal>(verdict)) << told(verdict);
    else
        EXPECT_TRUE(refused(verdict)) << told(verdict);
}

INSTANTIATE_TEST_SUITE_P(Items, AtspiUseGatePopups, ::testing::ValuesIn(kPopupItems));

// Reading stays open wherever a control stands: a screen reader reads what is behind an alert and
// what doesn't show.
TEST_F(AtspiUseGate, ReadingIsAnsweredWhereUsingIsRefused) {
    alert();
    panel->hide();
    struct Reading {
        QAccessibleInterface* node;
        const char* interface;
        const char* member;
        const char* signature;
        QVariantList arguments;
    };
    const Reading readings[] = {
        {buttonOf(*this), kAction, "GetActions", "", {}},
        {buttonOf(*this), kAction, "GetName", "i", {0}},
        {listOf(*this), kTable, "IsRowSelected", "i", {1}},
        {listOf(*this), kTable, "IsSelected", "ii", {1, 0}},
        {listOf(*this), kTable, "GetSelectedRows", "", {}},
        {boxOf(*this), kSelection, "IsChildSelected", "i", {0}},
        {boxOf(*this), kSelection, "GetSelectedChild", "i", {0}},
        {buttonOf(*this), kComponent, "GetExtents", "u", {0u}},
    };
    for (const Reading& reading : readings) {
        SCOPED_TRACE(reading.member);
        const AtspiVerdict verdict = ask(reading.node, reading.interface, reading.member,
                                         reading.signature, reading.arguments);
        EXPECT_FALSE(std::holds_alternative<atspi::Refusal>(verdict)) << told(verdict);
    }
}

} // namespace
} // namespace orrindel
