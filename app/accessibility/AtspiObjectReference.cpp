/*
 * Builds the service and path pairs that name accessible objects in replies, and reads and writes
 * them as a D-Bus structure. Both factories register the type first, so a reference made by them
 * can be marshalled.
 */
#include "app/accessibility/AtspiObjectReference.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDBusMetaType>

namespace orrindel {

namespace {

// The bus marshals the type only once it knows it.
void registerType() {
    // A static local, so the registration runs on the first call only.
    static const QMetaType known = qDBusRegisterMetaType<AtspiObjectReference>();
    Q_UNUSED(known);
}

} // namespace

AtspiObjectReference AtspiObjectReference::none(const QString& service) {
    registerType();
    return {service, QDBusObjectPath(QStringLiteral("/org/a11y/atspi/null"))};
}

AtspiObjectReference AtspiObjectReference::to(QAccessibleInterface& node, const QString& service) {
    registerType();
    // The application goes by a fixed path, not by its id; AtspiGuard reads both forms back into
    // nodes.
    if (node.role() == QAccessible::Application)
        return {service, QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
    return {service,
            QDBusObjectPath(
                QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(&node)))};
}

QDBusArgument& operator<<(QDBusArgument& argument, const AtspiObjectReference& reference) {
    // Service before path, the same order in which operator>> reads them.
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
