#include "app/accessibility/AtspiGuardInstaller.h"

#include "app/accessibility/AtspiGuard.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>

namespace orrindel {

namespace {

// The connection Qt's bridge opens to the accessibility bus.
QDBusConnection accessibilityBus() {
    return QDBusConnection(QStringLiteral("a11y"));
}

// Where the bridge answers for the application's accessible objects (all paths below this one).
QString objectsPath() {
    return QStringLiteral("/org/a11y/atspi/accessible");
}

} // namespace

AtspiGuardInstaller::AtspiGuardInstaller() {
    QAccessible::installActivationObserver(this);
    if (QAccessible::isActive())
        takeOver();
}

AtspiGuardInstaller::~AtspiGuardInstaller() {
    QAccessible::removeActivationObserver(this);
    if (!guarding())
        return;
    QDBusConnection bus = accessibilityBus();
    bus.unregisterObject(objectsPath());
    if (QDBusVirtualObject* bridge = guard_->bridge())
        bus.registerVirtualObject(objectsPath(), bridge, QDBusConnection::SubPath);
}

void AtspiGuardInstaller::accessibilityActiveChanged(bool active) {
    // Qt publishes its bridge right after this returns, before the event loop turns again.
    if (active)
        QMetaObject::invokeMethod(this, &AtspiGuardInstaller::takeOver, Qt::QueuedConnection);
}

bool AtspiGuardInstaller::guarding() const {
    QDBusConnection bus = accessibilityBus();
    return guard_ && bus.isConnected() && bus.objectRegisteredAt(objectsPath()) == guard_.get();
}

void AtspiGuardInstaller::takeOver() {
    QDBusConnection bus = accessibilityBus();
    if (!bus.isConnected() || guarding())
        return;
    auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(objectsPath()));
    if (!bridge)
        return;
    auto guard = std::make_unique<AtspiGuard>(bridge);
    bus.unregisterObject(objectsPath());
    if (!bus.registerVirtualObject(objectsPath(), guard.get(), QDBusConnection::SubPath)) {
        bus.registerVirtualObject(objectsPath(), bridge, QDBusConnection::SubPath);
        return;
    }
    guard_ = std::move(guard);
}

} // namespace orrindel
