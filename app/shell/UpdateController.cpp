/*
 * Creates an updater when the build's feed and key pass the check, and keeps copies of two of its
 * settings for the interface. Values flow from the updater's change signals through a queued task
 * into the members, and then out as this class's own signals. Commands go the other way, straight
 * to the updater, and do nothing when there is none.
 */
#include "app/shell/UpdateController.h"

#include "app/shell/BuildInfo.h"

#include <QByteArray>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace orrindel {

namespace {

// The type is checked first because QVariant would turn a number into text; a key that is missing
// or holds another type gives none.
std::optional<QString> textOf(const QVariantMap& info, const char* key) {
    QVariant value = info.value(QString::fromLatin1(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

std::unique_ptr<UpdateController> UpdateController::make(bool isTestNamespace, MakeUpdater make) {
    QVariantMap info = buildInfo();
    return std::make_unique<UpdateController>(textOf(info, buildKey::updateFeed),
                                              textOf(info, buildKey::updatePublicKey),
                                              isTestNamespace, make);
}

UpdateController::UpdateController(const std::optional<QString>& feed,
                                   const std::optional<QString>& publicKey, bool isTestNamespace,
                                   const MakeUpdater& make) {
    // The check must come first: it guarantees that both optionals hold a value before they are
    // dereferenced below.
    if (!updatesEnabled(feed, publicKey, isTestNamespace) || !make)
        return;
    updater_ = make(*feed, *publicKey);
    // The factory may return null, which leaves updates off just as a failed check does.
    if (updater_)
        observe();
}

UpdateController::~UpdateController() = default;

bool UpdateController::updatesEnabled(const std::optional<QString>& feed,
                                      const std::optional<QString>& publicKey,
                                      bool isTestNamespace) {
    if (isTestNamespace || !feed)
        return false;
    QUrl link(*feed, QUrl::StrictMode);
    if (!link.isValid())
        return false;
    // The scheme as written, not as the parser lower-cases it.
    qsizetype colon = feed->indexOf(QLatin1Char(':'));
    if (colon < 0 || feed->left(colon) != QLatin1String("https"))
        return false;
    if (!publicKey)
        return false;
    // Text outside ASCII can't be base64; it must not reach the decoder as look-alike bytes.
    QByteArray text = publicKey->toUtf8();
    // A character such as é takes two bytes in UTF-8 and one in Latin-1, so the two forms agree
    // for ASCII text alone.
    if (text != publicKey->toLatin1())
        return false;
    // Decoding stops at the first invalid character instead of skipping it. A 32-byte key is 44
    // characters long with its padding.
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == 32;
}

QString UpdateController::versionText(const QVariantMap& info) {
    // Both values go into one arg() call, so a "%2" inside the version text is not replaced by the
    // build number.
    return QStringLiteral("Version %1 (%2)")
        .arg(textOf(info, buildKey::shortVersion).value_or(QStringLiteral("?")),
             textOf(info, buildKey::buildNumber).value_or(QStringLiteral("?")));
}

void UpdateController::checkForUpdates() {
    if (updater_)
        updater_->checkForUpdates();
}

void UpdateController::setAutomaticallyChecks(bool on) {
    if (updater_)
        updater_->setAutomaticallyChecksForUpdates(on);
}

void UpdateController::observe() {
    // Each report becomes a main-thread task of its own; one that comes after this controller
    // has gone changes nothing.
    auto report = [this](bool (Updater::*read)() const, bool UpdateController::*member,
                         void (UpdateController::*changed)(bool)) {
        // The updater is read when its signal arrives, not when the task runs, so the task carries
        // the value of that moment.
        return [this, read, member, changed] {
            bool value = (updater_.get()->*read)();
            QPointer<UpdateController> self(this);
            QTimer::singleShot(0, this, [self, member, changed, value] {
                // An unchanged value emits nothing. Both members start as false, so a first report
                // of false stays silent.
                if (!self || self.data()->*member == value)
                    return;
                // The member is set before the signal, so a slot that asks the getter sees the new
                // value.
                self.data()->*member = value;
                emit(self.data()->*changed)(value);
            });
        };
    };
    auto canCheck = report(&Updater::canCheckForUpdates, &UpdateController::canCheck_,
                           &UpdateController::canCheckChanged);
    auto automatic =
        report(&Updater::automaticallyChecksForUpdates, &UpdateController::automaticallyChecks_,
               &UpdateController::automaticallyChecksChanged);
    connect(updater_.get(), &Updater::canCheckForUpdatesChanged, this, canCheck);
    connect(updater_.get(), &Updater::automaticallyChecksForUpdatesChanged, this, automatic);
    // The signals tell of changes alone, so the starting values are fetched by hand. They arrive
    // through the event loop: just after construction both getters still return false.
    canCheck();
    automatic();
}

} // namespace orrindel
