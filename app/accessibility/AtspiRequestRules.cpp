/*
 * Decides whether Qt's bridge may have a request to a node, or what is answered instead.
 * judgeAtspiRequest checks that the node offers the named interface, looks the method up in one
 * table, compares the signature, asks the change gate where the row calls for it, and runs the
 * row's handler last. Handlers lean on that order: they read arguments by index and use the node's
 * value or table interface without testing for it. Requests through Properties name their real
 * interface as an argument, so property() repeats the interface check and consults a second table.
 * Nothing is remembered between requests.
 */
#include "app/accessibility/AtspiRequestRules.h"

#include "app/accessibility/AtspiChangeGate.h"
#include "app/accessibility/AtspiComboBoxSelection.h"
#include "app/accessibility/AtspiConcealedCopies.h"
#include "app/accessibility/AtspiMenuRoles.h"
#include "app/accessibility/AtspiObjectReference.h"
#include "app/accessibility/AtspiTextAttributeRuns.h"
#include "app/accessibility/AtspiTextRequests.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDBusVariant>

namespace orrindel {

namespace {

using namespace Qt::StringLiterals;
using atspi::refusal;

constexpr auto kAccessible = "org.a11y.atspi.Accessible"_L1;
constexpr auto kApplication = "org.a11y.atspi.Application"_L1;
constexpr auto kComponent = "org.a11y.atspi.Component"_L1;
constexpr auto kAction = "org.a11y.atspi.Action"_L1;
constexpr auto kText = "org.a11y.atspi.Text"_L1;
constexpr auto kEditableText = "org.a11y.atspi.EditableText"_L1;
constexpr auto kValue = "org.a11y.atspi.Value"_L1;
constexpr auto kTable = "org.a11y.atspi.Table"_L1;
constexpr auto kSelection = "org.a11y.atspi.Selection"_L1;
// Properties and Introspectable are left out of isAtspiInterface, so judgeAtspiRequest doesn't ask
// whether the node offers them.
constexpr auto kProperties = "org.freedesktop.DBus.Properties"_L1;
constexpr auto kIntrospectable = "org.freedesktop.DBus.Introspectable"_L1;

using Handler = AtspiVerdict (*)(const AtspiCall&);

// Where a request is taken only when the user could do the same at that moment.
enum class Gate {
    // Properties.Set has this gate too: which property it writes is known only in its handler, and
    // currentValue() asks the change gate there.
    none,
    // It changes what the control holds (changeGate::refusal).
    change,
    // It does what the user does with the control: a press, a selection (of items or of text),
    // the caret's place, the focus (changeGate::useRefusal).
    use,
};

// One row of the methods table. Interface, member and signature must all match a request before
// handle runs.
struct Method {
    QLatin1StringView interface;
    QLatin1StringView member;
    // The arguments it takes, as the bus spells their types.
    QLatin1StringView signature;
    // May count on the interface being offered, the arguments having the types of the signature,
    // and the gate having let the request through.
    Handler handle;
    Gate gate = Gate::none;
};

// For methods that need no look at their arguments beyond the signature.
AtspiVerdict passOn(const AtspiCall&) {
    return atspi::PassOn{};
}

// The node offers the interface as Qt's bridge lists its interfaces (GetInterfaces), and a combo
// box its selection, answered here.
bool offers(QAccessibleInterface& node, bool isRoot, QStringView interface) {
    if (interface == kAccessible)
        return true;
    // The application's own path is the one place that offers Application.
    if (interface == kApplication)
        return isRoot;
    if (interface == kComponent) {
        const QObject* object = node.object();
        const QAccessible::Role role = node.role();
        // An empty rectangle alone doesn't rule Component out: a widget, an item of one of these
        // roles or a QSGItem offers it even without a size.
        return !node.rect().isEmpty() || (object && object->isWidgetType()) ||
               role == QAccessible::ListItem || role == QAccessible::Cell ||
               role == QAccessible::TreeItem || role == QAccessible::Row ||
               (object && object->inherits("QSGItem"));
    }
    // A node with a value but no actions of its own offers Action as well.
    if (interface == kAction)
        return node.actionInterface() || node.valueInterface();
    if (interface == kText)
        return node.textInterface();
    if (interface == kEditableText)
        return node.editableTextInterface();
    if (interface == kValue)
        return node.valueInterface();
    if (interface == kTable)
        return node.tableInterface();
    if (interface == kSelection)
        return comboBoxSelection::serves(node);
    return false;
}

// Tells an interface the node merely lacks from a name unknown here. In judgeAtspiRequest the
// first is refused as UnknownInterface, while the second goes on to the method lookup and ends as
// UnknownMethod.
bool isAtspiInterface(QStringView interface) {
    for (QLatin1StringView known : {kAccessible, kApplication, kComponent, kAction, kText,
                                    kEditableText, kValue, kTable, kSelection})
        if (interface == known)
            return true;
    return false;
}

// ----- Accessible

// The interfaces in the order Qt's bridge lists them; answered here only where that list lacks
// one answered here.
AtspiVerdict interfaces(const AtspiCall& call) {
    if (!comboBoxSelection::serves(call.node))
        return atspi::PassOn{};
    QStringList offered;
    for (QLatin1StringView known : {kAccessible, kComponent, kApplication, kAction, kText,
                                    kEditableText, kValue, kTable, kSelection})
        if (const QString name = known; offers(call.node, call.isRoot, name))
            offered << name;
    return atspi::Answer{{offered}};
}

// With three children, index 3 gets the reference to no object from here, while 2 and -1 go on to
// the bridge.
AtspiVerdict childAtIndex(const AtspiCall& call) {
    // A negative index Qt answers with no child itself.
    if (call.intAt(0) >= call.node.childCount())
        return atspi::Answer{{QVariant::fromValue(AtspiObjectReference::none(call.busName))}};
    return atspi::PassOn{};
}

// ----- Value

AtspiVerdict setCurrentValue(const AtspiCall& call) {
    // Qt's bridge reads this method's value where Properties.Set carries it, past its only
    // argument.
    call.node.valueInterface()->setCurrentValue(call.request.arguments.at(0).toDouble());
    // The value is already set, so the request must not be passed on too; the client gets a reply
    // without values.
    return atspi::Answer{};
}

// ----- Table

QAccessibleTableInterface& tableOf(const AtspiCall& call) {
    // Dereferenced without a test, because the Table handlers run only after offers() has found a
    // table interface on the node.
    return *call.node.tableInterface();
}

bool rowIn(const AtspiCall& call, int row) {
    return row >= 0 && row < tableOf(call).rowCount();
}

bool columnIn(const AtspiCall& call, int column) {
    return column >= 0 && column < tableOf(call).columnCount();
}

// The message gives the count, not the last index: asking for row 5 of a table with five rows says
// that it has no row 5 and has 5.
AtspiVerdict outOfTable(const QString& what, int index, int count) {
    return refusal(
        "InvalidArgs"_L1,
        QStringLiteral("The table has no %1 %2 (it has %3).").arg(what).arg(index).arg(count));
}

AtspiVerdict row(const AtspiCall& call) {
    const int asked = call.intAt(0);
    return rowIn(call, asked) ? AtspiVerdict(atspi::PassOn{})
                              : outOfTable(QStringLiteral("row"), asked, tableOf(call).rowCount());
}

AtspiVerdict column(const AtspiCall& call) {
    const int asked = call.intAt(0);
    return columnIn(call, asked)
               ? AtspiVerdict(atspi::PassOn{})
               : outOfTable(QStringLiteral("column"), asked, tableOf(call).columnCount());
}

// The cell at the row and column the request names, when the table has it.
QAccessibleInterface* cellAsked(const AtspiCall& call) {
    const int askedRow = call.intAt(0);
    const int askedColumn = call.intAt(1);
    // The bounds are checked before the table is asked, so cellAt gets no place outside it. It may
    // still return null for a place inside, which is why callers test the result.
    if (!rowIn(call, askedRow) || !columnIn(call, askedColumn))
        return nullptr;
    return tableOf(call).cellAt(askedRow, askedColumn);
}

// One refusal for several cases: a row or column out of range, a place without a cell and, from
// describedCell, a cell without a description of its own.
AtspiVerdict noCell(const AtspiCall& call) {
    return refusal("InvalidArgs"_L1, QStringLiteral("The table has no cell at row %1, column %2.")
                                         .arg(call.intAt(0))
                                         .arg(call.intAt(1)));
}

AtspiVerdict cell(const AtspiCall& call) {
    return cellAsked(call) ? AtspiVerdict(atspi::PassOn{}) : noCell(call);
}

// Extents and selection are read from the cell's own description.
AtspiVerdict describedCell(const AtspiCall& call) {
    QAccessibleInterface* found = cellAsked(call);
    return found && found->tableCellInterface() ? AtspiVerdict(atspi::PassOn{}) : noCell(call);
}

AtspiVerdict rowColumnExtentsAtIndex(const AtspiCall& call) {
    // The reply in the method's own order: no success, then row, column and both extents as -1,
    // then not selected. A bad index is thus an ordinary answer here, not an error.
    const atspi::Answer noSuchCell{{false, -1, -1, -1, -1, false}};
    QAccessibleTableInterface& table = tableOf(call);
    // Held in 64 bits because the product of columns and rows below can exceed an int: 100000 by
    // 100000 is ten thousand million.
    const qint64 index = call.intAt(0);
    const qint64 columns = table.columnCount();
    // The test for no columns comes first and also keeps the division below from dividing by zero.
    if (columns <= 0 || index < 0 || index >= columns * table.rowCount())
        return noSuchCell;
    // Cells are numbered row by row: with 4 columns, index 10 is row 2, column 2. Both casts fit,
    // since index came from an int and column is below the column count.
    QAccessibleInterface* found =
        table.cellAt(static_cast<int>(index / columns), static_cast<int>(index % columns));
    if (!found || !found->tableCellInterface())
        return noSuchCell;
    return atspi::PassOn{};
}

// The row or column of the table's child at an index: -1 for no cell, as Qt answers for a
// negative index.
AtspiVerdict rowOrColumnAtIndex(const AtspiCall& call) {
    const int index = call.intAt(0);
    if (index < 0)
        return atspi::PassOn{};
    const atspi::Answer none{{-1}};
    // Headers are among the children here, so the bound is the number of children, not rows times
    // columns.
    if (index >= call.node.childCount())
        return none;
    QAccessibleInterface* found = call.node.child(index);
    if (!found)
        return none;
    // A column header passes without a cell description, which the last line demands of children
    // that aren't headers.
    if (found->role() == QAccessible::ColumnHeader)
        return atspi::PassOn{};
    // A row header passes only in a table that has columns; with none the answer is -1.
    if (found->role() == QAccessible::RowHeader)
        return tableOf(call).columnCount() > 0 ? AtspiVerdict(atspi::PassOn{}) : none;
    return found->tableCellInterface() ? AtspiVerdict(atspi::PassOn{}) : none;
}

// ----- Properties

struct Property {
    QLatin1StringView interface;
    QLatin1StringView name;
    // Setting this lets a write reach the branches in property(), which go by interface: a write
    // to Application is judged as Id, one to Value as CurrentValue. Another writable property
    // needs a branch of its own there, or its value is checked as the wrong one or not at all.
    bool writable;
};

// What Qt's bridge reads and writes through Properties; anything else it would take for a
// method of the same name, arguments and all.
constexpr Property properties[] = {
    {kAccessible, "Name"_L1, false},
    {kAccessible, "Description"_L1, false},
    {kAccessible, "Parent"_L1, false},
    {kAccessible, "ChildCount"_L1, false},
    {kApplication, "ToolkitName"_L1, false},
    {kApplication, "Version"_L1, false},
    {kApplication, "Id"_L1, true},
    {kAction, "NActions"_L1, false},
    {kText, "CharacterCount"_L1, false},
    {kText, "CaretOffset"_L1, false},
    {kValue, "MinimumValue"_L1, false},
    {kValue, "MaximumValue"_L1, false},
    {kValue, "MinimumIncrement"_L1, false},
    {kValue, "CurrentValue"_L1, true},
    {kTable, "NRows"_L1, false},
    {kTable, "NColumns"_L1, false},
    {kTable, "Caption"_L1, false},
    {kTable, "Summary"_L1, false},
    {kTable, "NSelectedRows"_L1, false},
    {kTable, "NSelectedColumns"_L1, false},
    {kSelection, "NSelectedChildren"_L1, false},
};

// Both names must match exactly, case included. Null means the pair isn't in the table, and
// property() refuses it.
const Property* propertyNamed(QStringView interface, QStringView name) {
    for (const Property& property : properties)
        if (property.interface == interface && property.name == name)
            return &property;
    return nullptr;
}

// The number the accessibility registry gives the application as it registers it, which Qt's
// bridge keeps (for a Get of Id) without answering.
AtspiVerdict applicationId(const AtspiCall& call) {
    // Set's signature is "ssv", so the third argument exists and arrives as a QDBusVariant, whose
    // content has to be unwrapped before its type can be seen.
    const QVariant id = call.request.arguments.at(2).value<QDBusVariant>().variant();
    // Only a signed 32-bit integer will do; an unsigned one is refused too.
    if (id.metaType().id() != QMetaType::Int)
        return refusal("InvalidArgs"_L1, QStringLiteral("The application's Id is a number."));
    // No values, as Set returns nothing; the guard sends this empty reply after the bridge has
    // taken the number.
    return atspi::PassOnAndAnswer{};
}

// A value written through Properties: a number. Qt's bridge would take anything else for 0.
AtspiVerdict currentValue(const AtspiCall& call) {
    // Asked before the type is looked at, so a write to a read-only control is refused as
    // AccessDenied whatever it carries.
    if (std::optional<atspi::Refusal> refused = changeGate::refusal(call.node))
        return *refused;
    // The cases are the number types that D-Bus carries. A boolean or a text such as "5" falls to
    // the default and is refused.
    switch (call.request.arguments.at(2).value<QDBusVariant>().variant().metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return atspi::PassOn{};
    default:
        return refusal("InvalidArgs"_L1, QStringLiteral("A value is a number."));
    }
}

// Serves Get and Set alike. It checks interface, then name, then the right to write, so a client
// hears of the first thing wrong, and looks at a written value last.
AtspiVerdict property(const AtspiCall& call, bool writing) {
    const QString interface = call.stringAt(0);
    const QString name = call.stringAt(1);
    // judgeAtspiRequest saw only Properties as the interface; the one that matters is the first
    // argument, so it is checked here. A name that is no accessibility interface gets the same
    // refusal as one the node lacks.
    if (!isAtspiInterface(interface) || !offers(call.node, call.isRoot, interface))
        return refusal("UnknownInterface"_L1,
                       QStringLiteral("This object has no interface %1.").arg(interface));
    const Property* found = propertyNamed(interface, name);
    if (!found)
        return refusal("UnknownProperty"_L1,
                       QStringLiteral("%1 has no property %2.").arg(interface, name));
    if (writing && !found->writable)
        return refusal("PropertyReadOnly"_L1,
                       QStringLiteral("%1.%2 can only be read.").arg(interface, name));
    if (writing && interface == kApplication)
        return applicationId(call);
    if (writing && interface == kValue)
        return currentValue(call);
    // Only reads get this far, since the table marks NSelectedChildren as not writable. Get
    // returns a variant, so the count is wrapped in a QDBusVariant.
    if (interface == kSelection)
        return atspi::Answer{
            {QVariant::fromValue(QDBusVariant(comboBoxSelection::selectedCount(call.node)))}};
    return atspi::PassOn{};
}

// This and setProperty give property() the plain signature that Handler asks for, with the
// direction fixed.
AtspiVerdict getProperty(const AtspiCall& call) {
    return property(call, false);
}

AtspiVerdict setProperty(const AtspiCall& call) {
    return property(call, true);
}

// Refuses without a look at the interface asked for, so a client gets the same answer for a known
// and an unknown one.
AtspiVerdict allProperties(const AtspiCall&) {
    return refusal("NotSupported"_L1,
                   QStringLiteral("Properties are read one at a time here (Get)."));
}

// Every method Qt's bridge implements, with the arguments it takes: the introspection it gives
// lists them so, except GetInterfaces, which it answers without listing it.
constexpr Method methods[] = {
    {kAccessible, "GetChildAtIndex"_L1, "i"_L1, childAtIndex},
    {kAccessible, "GetChildren"_L1, ""_L1, passOn},
    {kAccessible, "GetIndexInParent"_L1, ""_L1, passOn},
    {kAccessible, "GetRelationSet"_L1, ""_L1, passOn},
    {kAccessible, "GetRole"_L1, ""_L1, menuRoles::role},
    {kAccessible, "GetRoleName"_L1, ""_L1, menuRoles::roleName},
    {kAccessible, "GetLocalizedRoleName"_L1, ""_L1, menuRoles::roleName},
    {kAccessible, "GetState"_L1, ""_L1, passOn},
    {kAccessible, "GetAttributes"_L1, ""_L1, passOn},
    {kAccessible, "GetApplication"_L1, ""_L1, passOn},
    {kAccessible, "GetInterfaces"_L1, ""_L1, interfaces},
    {kApplication, "GetLocale"_L1, "u"_L1, passOn},
    {kComponent, "Contains"_L1, "iiu"_L1, passOn},
    {kComponent, "GetAccessibleAtPoint"_L1, "iiu"_L1, passOn},
    {kComponent, "GetExtents"_L1, "u"_L1, passOn},
    {kComponent, "GetPosition"_L1, "u"_L1, passOn},
    {kComponent, "GetSize"_L1, ""_L1, passOn},
    {kComponent, "GetLayer"_L1, ""_L1, passOn},
    {kComponent, "GetMDIZOrder"_L1, ""_L1, passOn},
    {kComponent, "GrabFocus"_L1, ""_L1, passOn, Gate::use},
    {kComponent, "GetAlpha"_L1, ""_L1, passOn},
    {kComponent, "SetExtents"_L1, "iiiiu"_L1, passOn},
    {kComponent, "SetPosition"_L1, "iiu"_L1, passOn},
    {kComponent, "SetSize"_L1, "ii"_L1, passOn},
    // Qt checks an action's index itself.
    {kAction, "GetActions"_L1, ""_L1, passOn},
    {kAction, "GetName"_L1, "i"_L1, passOn},
    {kAction, "GetDescription"_L1, "i"_L1, passOn},
    {kAction, "GetKeyBinding"_L1, "i"_L1, passOn},
    {kAction, "DoAction"_L1, "i"_L1, passOn, Gate::use},
    {kText, "GetText"_L1, "ii"_L1, textRequests::text},
    {kText, "SetCaretOffset"_L1, "i"_L1, textRequests::offset, Gate::use},
    {kText, "GetTextBeforeOffset"_L1, "iu"_L1, textRequests::itemBefore},
    {kText, "GetTextAtOffset"_L1, "iu"_L1, textRequests::itemAt},
    {kText, "GetTextAfterOffset"_L1, "iu"_L1, textRequests::itemAfter},
    {kText, "GetCharacterAtOffset"_L1, "i"_L1, textRequests::character},
    {kText, "GetAttributeValue"_L1, "is"_L1, textRequests::offset},
    {kText, "GetAttributes"_L1, "i"_L1, textAttributeRuns::runAt},
    {kText, "GetAttributeRun"_L1, "ib"_L1, textAttributeRuns::runAt},
    {kText, "GetDefaultAttributes"_L1, ""_L1, passOn},
    {kText, "GetDefaultAttributeSet"_L1, ""_L1, passOn},
    {kText, "GetCharacterExtents"_L1, "iu"_L1, textRequests::offset},
    {kText, "GetOffsetAtPoint"_L1, "iiu"_L1, textRequests::offsetAtPoint},
    {kText, "GetNSelections"_L1, ""_L1, passOn},
    // Qt's text fields take any selection number; they have one selection at most.
    {kText, "GetSelection"_L1, "i"_L1, passOn},
    {kText, "AddSelection"_L1, "ii"_L1, textRequests::range, Gate::use},
    {kText, "RemoveSelection"_L1, "i"_L1, passOn, Gate::use},
    {kText, "SetSelection"_L1, "iii"_L1, textRequests::selectionRange, Gate::use},
    {kText, "GetRangeExtents"_L1, "iiu"_L1, textRequests::rangeExtents},
    {kText, "GetBoundedRanges"_L1, "iiiiuuu"_L1, textRequests::boundedRanges},
    {kEditableText, "SetTextContents"_L1, "s"_L1, passOn, Gate::change},
    {kEditableText, "InsertText"_L1, "isi"_L1, textRequests::insertion, Gate::change},
    {kEditableText, "CopyText"_L1, "ii"_L1, concealedCopies::copy},
    {kEditableText, "CutText"_L1, "ii"_L1, concealedCopies::cut, Gate::change},
    {kEditableText, "DeleteText"_L1, "ii"_L1, textRequests::range, Gate::change},
    {kEditableText, "PasteText"_L1, "i"_L1, textRequests::offset, Gate::change},
    {kValue, "SetCurrentValue"_L1, "d"_L1, setCurrentValue, Gate::change},
    {kTable, "GetAccessibleAt"_L1, "ii"_L1, cell},
    {kTable, "GetIndexAt"_L1, "ii"_L1, cell},
    {kTable, "GetRowAtIndex"_L1, "i"_L1, rowOrColumnAtIndex},
    {kTable, "GetColumnAtIndex"_L1, "i"_L1, rowOrColumnAtIndex},
    {kTable, "GetRowDescription"_L1, "i"_L1, row},
    {kTable, "GetColumnDescription"_L1, "i"_L1, column},
    {kTable, "GetRowExtentAt"_L1, "ii"_L1, describedCell},
    {kTable, "GetColumnExtentAt"_L1, "ii"_L1, describedCell},
    {kTable, "GetRowHeader"_L1, "i"_L1, row},
    {kTable, "GetColumnHeader"_L1, "i"_L1, column},
    {kTable, "GetSelectedRows"_L1, ""_L1, passOn},
    {kTable, "GetSelectedColumns"_L1, ""_L1, passOn},
    {kTable, "IsRowSelected"_L1, "i"_L1, row},
    {kTable, "IsColumnSelected"_L1, "i"_L1, column},
    {kTable, "IsSelected"_L1, "ii"_L1, describedCell},
    {kTable, "AddRowSelection"_L1, "i"_L1, row, Gate::use},
    {kTable, "AddColumnSelection"_L1, "i"_L1, column, Gate::use},
    {kTable, "RemoveRowSelection"_L1, "i"_L1, row, Gate::use},
    {kTable, "RemoveColumnSelection"_L1, "i"_L1, column, Gate::use},
    {kTable, "GetRowColumnExtentsAtIndex"_L1, "i"_L1, rowColumnExtentsAtIndex},
    // Qt's bridge serves no Selection; a combo box's is answered here.
    {kSelection, "GetSelectedChild"_L1, "i"_L1, comboBoxSelection::selectedChild},
    {kSelection, "IsChildSelected"_L1, "i"_L1, comboBoxSelection::isChildSelected},
    {kSelection, "SelectChild"_L1, "i"_L1, comboBoxSelection::unchanged, Gate::use},
    {kSelection, "DeselectChild"_L1, "i"_L1, comboBoxSelection::unchanged, Gate::use},
    {kSelection, "DeselectSelectedChild"_L1, "i"_L1, comboBoxSelection::unchanged, Gate::use},
    {kSelection, "SelectAll"_L1, ""_L1, comboBoxSelection::unchanged, Gate::use},
    {kSelection, "ClearSelection"_L1, ""_L1, comboBoxSelection::unchanged, Gate::use},
    {kProperties, "Get"_L1, "ss"_L1, getProperty},
    {kProperties, "Set"_L1, "ssv"_L1, setProperty},
    {kProperties, "GetAll"_L1, "s"_L1, allProperties},
};

// The signature plays no part in the search, and the first match wins. A second row with the same
// interface and member but other arguments would never be found.
const Method* methodNamed(QStringView interface, QStringView member) {
    for (const Method& method : methods)
        if (method.interface == interface && method.member == member)
            return &method;
    return nullptr;
}

} // namespace

AtspiVerdict judgeAtspiRequest(QAccessibleInterface& node, bool isRoot, const AtspiRequest& request,
                               const QString& busName) {
    // The bus's own introspection of the node: Qt describes it without reading any argument.
    if ((request.interface.isEmpty() || request.interface == kIntrospectable) &&
        request.member == "Introspect"_L1 && request.signature.isEmpty())
        return atspi::PassOn{};
    // Comes before the lookup, so a known interface that the node lacks is refused as such even
    // when the method name is wrong too. It is also what lets handlers use the node's interfaces
    // unchecked.
    if (isAtspiInterface(request.interface) && !offers(node, isRoot, request.interface))
        return refusal("UnknownInterface"_L1,
                       QStringLiteral("This object has no interface %1.").arg(request.interface));
    // D-Bus lets a client leave the interface out. Apart from Introspect, such a request finds no
    // row, since each row names an interface, and is refused as an unknown method.
    const Method* method = methodNamed(request.interface, request.member);
    if (!method)
        return refusal(
            "UnknownMethod"_L1,
            QStringLiteral("There is no method %1 in %2.").arg(request.member, request.interface));
    // The match is exact: GetText with "i" in place of "ii" is refused here. Without this test a
    // handler would read past the end of the argument list.
    if (request.signature != method->signature)
        return refusal("InvalidArgs"_L1, QStringLiteral("%1.%2 takes (%3), not (%4).")
                                             .arg(request.interface, request.member,
                                                  method->signature, request.signature));
    // The gate is asked before the handler, so moving the caret in a control that is turned off is
    // refused as AccessDenied even when the offset is out of range as well.
    if (method->gate != Gate::none)
        if (std::optional<atspi::Refusal> refused = method->gate == Gate::change
                                                        ? changeGate::refusal(node)
                                                        : changeGate::useRefusal(node))
            return *refused;
    // AtspiCall holds references to the node, the request and the bus name, which last only as
    // long as this call; a handler must not keep them for later.
    return method->handle(AtspiCall{node, isRoot, request, busName});
}

} // namespace orrindel
