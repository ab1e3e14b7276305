#include "app/shell/KeyringWatch.h"

#include <QDBusServiceWatcher>

namespace orrindel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kPath = QStringLiteral("/org/freedesktop/secrets");
const QString kInterface = QStringLiteral("org.freedesktop.Secret.Service");
// KeePassXC creates a database's collection locked and unlocks it a moment later, with a signal
// for each step; one load after the last of them finds it open.
constexpr int kSettleMilliseconds = 300;

} // namespace

KeyringWatch::KeyringWatch(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)),
      service_(new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForRegistration,
                                       this)) {
    settled_.setSingleShot(true);
    settled_.setInterval(kSettleMilliseconds);
    connect(&settled_, &QTimer::timeout, this, &KeyringWatch::changed);
    connect(service_, &QDBusServiceWatcher::serviceRegistered, this, [this] { settled_.start(); });
    for (const char* signal : {"CollectionCreated", "CollectionChanged"})
        bus_.connect(kService, kPath, kInterface, QString::fromLatin1(signal), this,
                     SLOT(noteCollection(QDBusObjectPath)));
}

void KeyringWatch::noteCollection(const QDBusObjectPath&) {
    settled_.start();
}

} // namespace orrindel
