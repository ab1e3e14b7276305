#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QTimer>

#include <cstddef>

class QDBusServiceWatcher;

namespace orrindel {

// Tells when the keyring may have become readable: its Secret Service starting on the session
// bus, or a collection created or changed there (a database opened, a keyring unlocked). A burst
// of such signals, as a keyring sends while it opens, is told once it has settled, and twice more
// a little later: a keyring may tell of a database before it has finished opening it.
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
    void settledNow();
    void lookAgain();

    QDBusConnection bus_;
    QDBusServiceWatcher* service_;
    QTimer settled_;
    QTimer again_;
    std::size_t looksAgain_ = 0;
};

} // namespace orrindel
