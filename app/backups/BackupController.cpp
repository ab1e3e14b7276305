/*
 * Sets the controller up, keeps its picture of the backup key, and answers questions about the
 * current state. The key item comes from a reader handed in, from a direct read at construction or
 * from a later refresh, and each successful read ends in applyKeyItem. Observed fields change
 * through assign, which signals only real differences, and settings through writeSetting. The
 * remaining methods gather fields and freshly read settings into fact structs and leave the
 * judgement to free functions.
 */
#include "app/backups/BackupController.h"

#include "app/backups/BackupFolders.h"
#include "app/backups/ComputerName.h"
#include "app/backups/CoreBackupOperations.h"

#include <QThread>

#include <stdexcept>

namespace orrindel {
namespace {

const std::string keyAccount(BackupKeyRecord::account);

std::shared_ptr<BackgroundRunner> runnerOr(std::shared_ptr<BackgroundRunner> given) {
    return given ? std::move(given) : std::make_shared<ThreadPoolRunner>();
}

std::shared_ptr<BackupOperations> operationsOr(std::shared_ptr<BackupOperations> given) {
    return given ? std::move(given) : std::make_shared<CoreBackupOperations>();
}

// Runs among the member initialisers, so a missing scheduler stops construction before the key is
// read or any work is started.
std::shared_ptr<Scheduler> requiredScheduler(std::shared_ptr<Scheduler> given) {
    if (!given)
        throw std::invalid_argument("The backup controller needs a scheduler.");
    return given;
}

} // namespace

BackupController::BackupController(Setup setup, QObject* parent)
    : QObject(parent), store_(std::move(setup.store)), settings_(*setup.settings),
      defaultFolder_(setup.defaultFolder ? *setup.defaultFolder : defaultBackupFolder()),
      rounds_(setup.rounds),
      computerName_(setup.computerName.empty() ? currentComputerName()
                                               : std::move(setup.computerName)),
      clock_(setup.clock ? std::move(setup.clock) : Clock(&Date::now)),
      operations_(operationsOr(std::move(setup.operations))),
      runner_(runnerOr(std::move(setup.runner))),
      scheduler_(requiredScheduler(std::move(setup.scheduler))),
      appVersion_(setup.appVersion.empty() ? "?" : std::move(setup.appVersion)),
      mailbox_(std::make_shared<Mailbox>(this)) {
    // The key is read in the body because awaitKeyItem needs runner_ and mailbox_ already built.
    // With a reader given, the constructor returns while isOn_ is still false and keyReading_ is
    // true, so false here doesn't yet mean that backups are off.
    lastHourlyCheck_ = now();
    lastError_ = settings_.text(BackupSettings::lastBackupError);
    if (setup.keyItem) {
        awaitKeyItem(std::move(setup.keyItem));
        return;
    }
    try {
        applyKeyItem(readKeyItem(*store_));
    } catch (const std::exception&) {
        // The key stays unknown until the minute loop reads it.
    }
}

std::optional<RawItem> BackupController::readKeyItem(SecretStore& store) {
    return store.rawItem(store.backupKeyService(), keyAccount);
}

// Results of background work and both timers call back into this object. They are shut off here,
// the mailbox first, while all the fields still exist.
BackupController::~BackupController() {
    mailbox_->close();
    wakeTask_.reset();
    loopTask_.reset();
}

void BackupController::setRefusesKeyChanges(std::function<bool()> refuses) {
    refusesKeyChanges_ = std::move(refuses);
}

// Unlike assign, this counts a revision and signals even when the value is the same as before. An
// absent value is how clearPending drops the pending date.
void BackupController::writeSetting(const char* key,
                                    const std::optional<BackupSettings::Value>& value) {
    settings_.write(key, value);
    ++revision_;
    emit changed();
}

// --- Key --------------------------------------------------------------------------------------

void BackupController::awaitKeyItem(std::function<std::optional<RawItem>()> keyItem) {
    // Set without a signal: the constructor makes this call, before anyone can have connected to
    // changed.
    keyReading_ = true;
    auto arrived = [this](Result<std::optional<RawItem>> result) {
        // A key state learnt since (a change, a minute's check, a new key) is newer.
        if (!keyReading_)
            return;
        if (result.ok()) {
            // Clears keyReading_ too, by way of noteKeyKnown; the failure branch has to do that
            // itself and leaves keyKnown_ as it was.
            applyKeyItem(result.get());
        } else {
            // The key stays unknown until the minute loop reads it.
            assign(keyReading_, false);
        }
        // A backup left pending by the last session is due by now, or soon.
        scheduleWake();
    };
    inBackground<std::optional<RawItem>>(WorkPriority::userInitiated, std::move(keyItem),
                                         std::move(arrived));
}

// Clearing keyReading_ also cancels the start-up read in effect: if its result arrives after this,
// awaitKeyItem's callback sees the flag down and drops it.
void BackupController::noteKeyKnown() {
    assign(keyKnown_, true);
    assign(keyReading_, false);
}

// Presence of the item alone decides isOn_. An item that doesn't decode leaves backups on without
// a fingerprint, and loadKeyRecord then reports keyUnreadable for it rather than off.
void BackupController::applyKeyItem(const std::optional<RawItem>& item) {
    noteKeyKnown();
    assign(isOn_, item.has_value());
    std::optional<Bytes> fingerprint;
    if (item) {
        if (auto record = BackupKeyRecord::decode(toString(item->value)))
            fingerprint = record->fingerprint;
    }
    assign(keyFingerprint_, std::move(fingerprint));
}

void BackupController::refreshKeyItem(std::function<void()> done) {
    // The worker gets its own share of the store and never touches the controller, whose fields
    // belong to the main thread.
    auto store = store_;
    inBackground<std::optional<RawItem>>(
        WorkPriority::userInitiated,
        [store] { return store->rawItem(store->backupKeyService(), keyAccount); },
        [this, done = std::move(done)](Result<std::optional<RawItem>> result) {
            if (result.ok())
                applyKeyItem(result.get());
            // Called after a failed read as well; the minute loop relies on it to go on with the
            // last known key state.
            if (done)
                done();
        });
}

// Static and given its store, so it can run in background work without reading any field. A
// missing item and an unreadable one throw different cases, and an error from the store passes
// through unchanged.
BackupKeyRecord BackupController::loadKeyRecord(SecretStore& store) {
    const auto item = store.rawItem(store.backupKeyService(), keyAccount);
    if (!item)
        throw BackupControllerError::of(BackupControllerError::Case::off);
    auto record = BackupKeyRecord::decode(toString(item->value));
    if (!record)
        throw BackupControllerError::of(BackupControllerError::Case::keyUnreadable);
    return *record;
}

// The confirmed fingerprint is read from the settings on each call, while the other facts are the
// fields last set by a key read.
KeyFacts BackupController::keyFacts() const {
    return KeyFacts{.keyKnown = keyKnown_,
                    .isOn = isOn_,
                    .keyFingerprint = keyFingerprint_,
                    .confirmedFingerprint =
                        settings_.text(BackupSettings::confirmedBackupKeyFingerprint),
                    .reading = keyReading_};
}

BackupKeyState BackupController::keyState() const {
    return keyStateOf(keyFacts());
}

std::optional<std::string> BackupController::keyChangedNotice() const {
    return keyChangedNoticeOf(keyFacts());
}

// --- Settings read afresh -----------------------------------------------------------------------

BackupController::Path BackupController::folder() const {
    // Only an absolute path counts: the INI file gives a number back as text, and a relative
    // path would depend on the working directory.
    if (auto text = settings_.text(BackupSettings::backupFolder)) {
        Path path(*text);
        if (path.is_absolute())
            return path;
    }
    // A missing entry and a relative one such as "backups" both end here, so a bad setting is
    // ignored rather than reported.
    return defaultFolder_;
}

std::optional<Date> BackupController::lastBackupAt() const {
    return settings_.date(BackupSettings::lastBackupAt);
}

// A flag that was never written counts as nothing pending.
bool BackupController::isPending() const {
    return settings_.flag(BackupSettings::backupPending).value_or(false);
}

// Carries the clock's time along, so problem and warning are worked out from the facts alone. The
// error text comes from the field the constructor filled from the settings; the pending marks and
// dates are read anew, and a missing lasting flag counts as an error that may pass.
BackupWarningFacts BackupController::warningFacts() const {
    return BackupWarningFacts{
        .isOn = isOn_,
        .isPending = isPending(),
        .lastError = lastError_,
        .lastErrorLasting = settings_.flag(BackupSettings::lastBackupErrorLasting).value_or(false),
        .keyChangedNotice = keyChangedNotice(),
        .pendingSince = settings_.date(BackupSettings::backupPendingSince),
        .lastBackupAt = lastBackupAt(),
        .busy = busy_.has_value(),
        .now = now()};
}

std::optional<BackupProblem> BackupController::problem() const {
    return backupProblem(warningFacts());
}

std::optional<std::string> BackupController::warning() const {
    return backupWarning(warningFacts());
}

} // namespace orrindel
