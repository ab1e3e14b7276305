#pragma once

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QMetaType>
#include <QString>

class QAccessibleInterface;

namespace orrindel {

// A reference to an accessible object as the accessibility bus carries it: the bus name of the
// application that has it and its path there.
struct AtspiObjectReference {
    QString service;
    QDBusObjectPath path;

    // The reference to no object, as an answer from the application on `service`.
    static AtspiObjectReference none(const QString& service);
    // The reference to `node`, as Qt's bridge names it, from the application on `service`.
    static AtspiObjectReference to(QAccessibleInterface& node, const QString& service);

    bool operator==(const AtspiObjectReference&) const = default;
};

QDBusArgument& operator<<(QDBusArgument& argument, const AtspiObjectReference& reference);
const QDBusArgument& operator>>(const QDBusArgument& argument, AtspiObjectReference& reference);

} // namespace orrindel

Q_DECLARE_METATYPE(orrindel::AtspiObjectReference)
