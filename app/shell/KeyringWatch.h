#pragma once

#include "app/model/Scheduler.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>

#include <cstddef>
#include <memory>

class QDBusServiceWatcher;

namespace orrindel {

// Tells when the keyring may have become readable: its Secret Service starting on the session
// bus, or a collection created or changed there (a database opened, a keyring unlocked). A burst
// of such signals, as a keyring sends while it opens, is told once it has settled, and twice more
// a little later: a keyring may tell of a database before it has finished opening it. A signal
// the bus doesn't let it listen for is told on standard error, by name.
class KeyringWatch : public QObject {
    Q_OBJECT

  public:
    // The waits are counted on `timers`.
    KeyringWatch(QDBusConnection bus, std::shared_ptr<Scheduler> timers, QObject* parent = nullptr);
    ~KeyringWatch() override;

    // Whether every signal of the keyring's is listened for.
    bool listens() const { return listens_; }

  signals:
    void changed();

  private slots:
    // Named for QtDBus, which connects bus signals to slots by their signature only.
    void noteCollection(const QDBusObjectPath& collection);

  private:
    void settledNow();
    void lookAgain(std::size_t look);

    QDBusConnection bus_;
    std::shared_ptr<Scheduler> timers_;
    QDBusServiceWatcher* service_;
    std::unique_ptr<ScheduledWake> wake_;
    bool listens_ = true;
};

} // namespace orrindel
