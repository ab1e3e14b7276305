#include "app/shell/KeyringWatch.h"

#include <QDBusServiceWatcher>

#include <iterator>

namespace orrindel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kPath = QStringLiteral("/org/freedesktop/secrets");
const QString kInterface = QStringLiteral("org.freedesktop.Secret.Service");
// KeePassXC creates a database's collection locked and unlocks it a moment later, with a signal
// for each step; the burst is told once, after the last of them.
constexpr int kSettleMilliseconds = 300;
// KeePassXC sends its last signal for a database it opens before the collection reads as unlocked
// (and, on a busy machine, before it is the default); seen up to 650 ms later. Looked at again
// this long after the burst settled, unless another signal starts the wait over.
constexpr int kLookAgainMilliseconds[] = {1000, 3000};

} // namespace

KeyringWatch::KeyringWatch(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)),
      service_(new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForRegistration,
                                       this)) {
    settled_.setSingleShot(true);
    settled_.setInterval(kSettleMilliseconds);
    connect(&settled_, &QTimer::timeout, this, &KeyringWatch::settledNow);
    again_.setSingleShot(true);
    connect(&again_, &QTimer::timeout, this, &KeyringWatch::lookAgain);
    connect(service_, &QDBusServiceWatcher::serviceRegistered, this,
            [this] { noteCollection({}); });
    for (const char* signal : {"CollectionCreated", "CollectionChanged"})
        bus_.connect(kService, kPath, kInterface, QString::fromLatin1(signal), this,
                     SLOT(noteCollection(QDBusObjectPath)));
}

void KeyringWatch::noteCollection(const QDBusObjectPath&) {
    again_.stop();
    settled_.start();
}

void KeyringWatch::settledNow() {
    looksAgain_ = 0;
    again_.start(kLookAgainMilliseconds[0] - kSettleMilliseconds);
    emit changed();
}

void KeyringWatch::lookAgain() {
    const std::size_t look = looksAgain_++;
    if (look + 1 < std::size(kLookAgainMilliseconds))
        again_.start(kLookAgainMilliseconds[look + 1] - kLookAgainMilliseconds[look]);
    emit changed();
}

} // namespace orrindel
