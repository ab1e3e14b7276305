#pragma once

#include <QDBusVirtualObject>
#include <QPointer>

namespace orrindel {

// Stands on the accessibility bus where Qt's bridge answers for the application's accessible
// objects, and hands a request to the bridge only when judgeAtspiRequest finds it safe there; it
// answers or refuses the others itself, so no request ends or freezes the application. Main
// thread only.
class AtspiGuard : public QDBusVirtualObject {
    Q_OBJECT

  public:
    explicit AtspiGuard(QDBusVirtualObject* bridge, QObject* parent = nullptr);

    QDBusVirtualObject* bridge() const { return bridge_; }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

  private:
    QPointer<QDBusVirtualObject> bridge_;
};

} // namespace orrindel
