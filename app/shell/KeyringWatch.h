#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QTimer>

class QDBusServiceWatcher;

namespace orrindel {

// Tells when the keyring may have become readable: its Secret Service starting on the session
// bus, or a collection created or changed there (a database opened, a keyring unlocked). A burst
// of such signals, as a keyring sends while it opens, is told once it has settled.
class KeyringWatch : public QObject {
    Q_OBJECT

  public:
    explicit KeyringWatch(QDBusConnection bus, QObject* parent = nullptr);

  signals:
    void changed();

  private slots:
    // Named for QtDBus, which connects bus signals to slots by their signature only.
    void noteCollection(const QDBusObjectPath& collection);

  private:
    QDBusConnection bus_;
    QDBusServiceWatcher* service_;
    QTimer settled_;
};

} // namespace orrindel
