#include "app/shell/KeyringWatch.h"

#include <QDBusServiceWatcher>
#include <QMetaType>

#include <cstdio>
#include <iterator>

namespace orrindel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kPath = QStringLiteral("/org/freedesktop/secrets");
const QString kInterface = QStringLiteral("org.freedesktop.Secret.Service");
// KeePassXC creates a database's collection locked and unlocks it a moment later, with a signal
// for each step; the burst is told once, after the last of them.
constexpr double kSettleSeconds = 0.3;
// KeePassXC sends its last signal for a database it opens before the collection reads as unlocked
// (and, on a busy machine, before it is the default); seen up to 650 ms later. Looked at again
// this long after the burst's last signal, unless another signal starts the wait over.
constexpr double kLookAgainSeconds[] = {1, 3};

} // namespace

KeyringWatch::KeyringWatch(QDBusConnection bus, std::shared_ptr<Scheduler> timers, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), timers_(std::move(timers)),
      service_(new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForRegistration,
                                       this)) {
    connect(service_, &QDBusServiceWatcher::serviceRegistered, this,
            [this] { noteCollection({}); });
    // QtDBus finds the slot's argument type by its name, which only a registered type has: without
    // this the connection fails, unless something else (Qt's accessibility bridge) registered it.
    qRegisterMetaType<QDBusObjectPath>();
    for (const char* signal : {"CollectionCreated", "CollectionChanged"}) {
        if (bus_.connect(kService, kPath, kInterface, QString::fromLatin1(signal), this,
                         SLOT(noteCollection(QDBusObjectPath))))
            continue;
        listens_ = false;
        std::fprintf(stderr,
                     "orrindel: can't listen for the keyring's %s.%s on the session bus (%s); a "
                     "keyring unlocked later is read when a window becomes active\n",
                     qPrintable(kInterface), signal,
                     bus_.isConnected() ? "the bus refused the connection" : "not connected");
    }
}

KeyringWatch::~KeyringWatch() = default;

void KeyringWatch::noteCollection(const QDBusObjectPath&) {
    // A new signal starts the wait over, also a look again that was still to come.
    wake_ = timers_->after(kSettleSeconds, [this] { settledNow(); });
}

void KeyringWatch::settledNow() {
    wake_ = timers_->after(kLookAgainSeconds[0] - kSettleSeconds, [this] { lookAgain(0); });
    emit changed();
}

void KeyringWatch::lookAgain(std::size_t look) {
    if (look + 1 < std::size(kLookAgainSeconds))
        wake_ = timers_->after(kLookAgainSeconds[look + 1] - kLookAgainSeconds[look],
                               [this, look] { lookAgain(look + 1); });
    else
        wake_.reset();
    emit changed();
}

} // namespace orrindel
