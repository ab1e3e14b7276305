/*
 * Receives the messages for the accessible objects and settles each one: it finds the node from
 * the path, has judgeAtspiRequest give a verdict, and then hands the message to Qt's bridge,
 * replies itself, or does both. It keeps no state but a guarded pointer to the bridge, which turns
 * null when the bridge is destroyed.
 */
#include "app/accessibility/AtspiGuard.h"

#include "app/accessibility/AtspiRequestRules.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

namespace orrindel {

namespace {

using namespace Qt::StringLiterals;

constexpr auto kRootPath = "/org/a11y/atspi/accessible/root"_L1;
constexpr auto kObjectPrefix = "/org/a11y/atspi/accessible/"_L1;

// The node a path names, as Qt's bridge names them: the application at its root path, any other
// node by its accessibility id.
QAccessibleInterface* nodeAt(const QString& path, bool& isRoot) {
    isRoot = path == kRootPath;
    if (isRoot)
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    if (!path.startsWith(kObjectPrefix))
        return nullptr;
    // The flag decides, not the number, since toUInt gives 0 for a tail that isn't a number. The
    // path "/org/a11y/atspi/accessible/12" yields id 12.
    bool isNumber = false;
    const QAccessible::Id id = path.sliced(kObjectPrefix.size()).toUInt(&isNumber);
    return isNumber ? QAccessible::accessibleInterface(id) : nullptr;
}

} // namespace

AtspiGuard::AtspiGuard(QDBusVirtualObject* bridge, QObject* parent)
    : QDBusVirtualObject(parent), bridge_(bridge) {}

QString AtspiGuard::introspect(const QString& path) const {
    return bridge_ ? bridge_->introspect(path) : QString();
}

bool AtspiGuard::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    bool isRoot = false;
    QAccessibleInterface* node = nodeAt(message.path(), isRoot);
    // A node can outlive the object it describes, so isValid() comes before the rules read
    // anything from it.
    if (!node || !node->isValid() || !bridge_) {
        connection.send(message.createErrorReply(
            QDBusError::UnknownObject, QStringLiteral("No object at %1.").arg(message.path())));
        // True tells QtDBus that the message is dealt with; after false it would send an error
        // reply of its own.
        return true;
    }
    const AtspiVerdict verdict =
        judgeAtspiRequest(*node, isRoot,
                          AtspiRequest{message.interface(), message.member(), message.signature(),
                                       message.arguments()},
                          connection.baseService());
    if (std::holds_alternative<atspi::PassOn>(verdict))
        return bridge_->handleMessage(message, connection);
    if (const auto* taken = std::get_if<atspi::PassOnAndAnswer>(&verdict)) {
        // The bridge's result is ignored, as the reply follows here in any case. The bridge goes
        // first, so the client hears back once the request has been taken.
        bridge_->handleMessage(message, connection);
        connection.send(message.createReply(taken->values));
        return true;
    }
    if (const auto* answer = std::get_if<atspi::Answer>(&verdict))
        connection.send(message.createReply(answer->values));
    else if (const auto* refusal = std::get_if<atspi::Refusal>(&verdict))
        connection.send(message.createErrorReply(refusal->name, refusal->message));
    return true;
}

} // namespace orrindel
