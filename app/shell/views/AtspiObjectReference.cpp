/*
 * Carries a reference to an accessible object over D-Bus, as a structure of service and path. The
 * writer and the reader must keep the same field order, or the two sides disagree on the
 * structure's signature.
 */
#include "app/shell/views/AtspiObjectReference.h"

#include <QDBusMetaType>

namespace orrindel {

// The static makes the registration happen once, on the first call. The path is the one AT-SPI
// uses for "no object", so callers get a valid path rather than an empty one, which D-Bus would
// reject.
AtspiObjectReference AtspiObjectReference::none(const QString& service) {
    // The bus marshals the type only once it knows it.
    static const QMetaType known = qDBusRegisterMetaType<AtspiObjectReference>();
    Q_UNUSED(known);
    return {service, QDBusObjectPath(QStringLiteral("/org/a11y/atspi/null"))};
}

QDBusArgument& operator<<(QDBusArgument& argument, const AtspiObjectReference& reference) {
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, AtspiObjectReference& reference) {
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace orrindel
