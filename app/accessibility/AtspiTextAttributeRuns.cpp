#include "app/accessibility/AtspiTextAttributeRuns.h"

#include "app/accessibility/AtspiTextRequests.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDBusMetaType>
#include <QMap>

namespace orrindel::textAttributeRuns {

namespace {

// The bus carries a run's attributes as a{ss}.
using AttributeSet = QMap<QString, QString>;

} // namespace

AtspiVerdict runAt(const AtspiCall& call) {
    const AtspiVerdict inText = textRequests::offset(call);
    if (!std::holds_alternative<atspi::PassOn>(inText))
        return inText;
    QAccessibleTextInterface& text = *call.node.textInterface();
    const int offset = call.intAt(0);
    int start = -1;
    int end = -1;
    const QString attributes = text.attributes(offset, &start, &end);
    if (start <= offset && offset < end)
        return atspi::PassOn{};
    // A text with attributes has runs of its own, which Qt's bridge names as it should.
    if (!attributes.isEmpty())
        return atspi::PassOn{};
    qDBusRegisterMetaType<AttributeSet>();
    return atspi::Answer{{QVariant::fromValue(AttributeSet()), 0, text.characterCount()}};
}

} // namespace orrindel::textAttributeRuns
