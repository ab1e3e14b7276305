#pragma once

#include "app/backups/BackupControllerError.h"
#include "app/backups/BackupOperations.h"
#include "app/backups/BackupSettings.h"
#include "app/backups/BackupWarning.h"
#include "app/backups/ChangeRecorder.h"
#include "app/backups/Password.h"
#include "app/model/BackgroundRunner.h"
#include "app/model/BackupKeyState.h"
#include "app/model/Mailbox.h"
#include "app/model/Result.h"
#include "app/model/Scheduler.h"
#include "core/backup/BackupKeyRecord.h"
#include "core/store/Date.h"
#include "core/store/RawItem.h"
#include "core/store/SafeStore.h"
#include "core/store/SecretStore.h"

#include <QObject>
#include <QSettings>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace orrindel {

// The application's one owner of encrypted backups on this computer: it knows the backup key's
// state, writes a backup about a minute after changes and checks hourly, and runs the backup
// actions of the windows one at a time. It lives on the main thread: its fields change only
// there, and the keyring, key derivations, snapshots and files are worked on in background work
// that gets copies and hands its result back. `changed` tells the windows to read it again.
class BackupController : public QObject, public ChangeRecorder {
    Q_OBJECT

  public:
    using Path = std::filesystem::path;

    static constexpr std::uint32_t defaultRounds = 600'000;

    struct Setup {
        std::shared_ptr<SecretStore> store;
        // The application's settings (or the test namespace's own); must outlive the controller.
        QSettings* settings = nullptr;
        // Absent: "Orrindel Backups" in the documents folder.
        std::optional<Path> defaultFolder;
        std::uint32_t rounds = defaultRounds;
        // Empty: currentComputerName().
        std::string computerName;
        // Empty: the system clock.
        Clock clock;
        // Empty: the core's backup format and files.
        std::shared_ptr<BackupOperations> operations;
        // Empty: a private thread pool.
        std::shared_ptr<BackgroundRunner> runner;
        // Required (the shell hands in Qt timers): construction throws std::invalid_argument
        // without it.
        std::shared_ptr<Scheduler> scheduler;
        // Written into snapshots; empty gives "?".
        std::string appVersion;
        // The backup key's item, read ahead of the controller by readKeyItem. It is taken on a
        // thread of the runner, so a keyring slow to answer holds up nothing on the main thread,
        // and applied once it comes, unless the key was known anew meanwhile; until then the key
        // state is `reading`. Empty: the controller reads the store when it is made.
        std::function<std::optional<RawItem>()> keyItem;
    };

    // One scan of the backup folder.
    // A backup file opened with its password and compared with a store.
    struct OpenedBackup {
        BackupSnapshot snapshot;
        BackupComparison comparison;
    };

    struct FolderStatus {
        int count = 0;
        std::int64_t totalBytes = 0;
        std::optional<Date> newestDate;
    };

    explicit BackupController(Setup setup, QObject* parent = nullptr);
    // The backup key's item in `store`: what the controller starts from.
    static std::optional<RawItem> readKeyItem(SecretStore& store);
    ~BackupController() override;

    // --- Observed state -------------------------------------------------------------------
    bool isOn() const { return isOn_; }
    const std::optional<std::string>& lastError() const { return lastError_; }
    std::optional<Date> newestBackupDate() const { return newestBackupDate_; }
    int backupCount() const { return backupCount_; }
    std::int64_t totalBytes() const { return totalBytes_; }
    const std::optional<Bytes>& keyFingerprint() const { return keyFingerprint_; }
    bool keyKnown() const { return keyKnown_; }
    // The key item handed in at the start (Setup::keyItem) hasn't answered yet.
    bool keyReading() const { return keyReading_; }
    const std::optional<std::string>& busy() const { return busy_; }
    bool isTurningOn() const { return isTurningOn_; }
    std::int64_t revision() const { return revision_; }
    const std::string& computerName() const { return computerName_; }
    // The controller's clock.
    Date now() const { return clock_(); }

    // --- Computed on each read ------------------------------------------------------------
    BackupKeyState keyState() const;
    std::optional<std::string> keyChangedNotice() const;
    Path folder() const;
    std::optional<Date> lastBackupAt() const;
    bool isPending() const;
    std::optional<BackupProblem> problem() const;
    std::optional<std::string> warning() const;
    // When the pending backup is due; absent when nothing waits.
    std::optional<Date> dueDate() const;

    // The scheduling's counters, for the windows' diagnostics and tests.
    std::int64_t failuresInARow() const { return failuresInARow_; }
    std::optional<Date> lastFailureAt() const { return lastFailureAt_; }
    std::int64_t changeCount() const { return changeCount_; }

    // The store the controller was made with: the application's one store.
    const std::shared_ptr<SecretStore>& store() const { return store_; }

    // Installed by the application model: true while key changes must wait.
    void setRefusesKeyChanges(std::function<bool()> refuses);

    // --- Key ------------------------------------------------------------------------------
    void applyKeyItem(const std::optional<RawItem>& item);
    // Reads the key item in the background and applies it; a failed read changes nothing.
    void refreshKeyItem(std::function<void()> done = {});
    // The key record in the store; throws the store's error, `off` or `keyUnreadable`.
    static BackupKeyRecord loadKeyRecord(SecretStore& store);

    // --- Scheduling -----------------------------------------------------------------------
    // Called after every change of the store, also after one that failed.
    void noteChange() override;
    // Starts the minute loop; once.
    void start();

    // --- Actions (one at a time; each calls done once on the main thread) -------------------
    // A refusal (busy, a password rule, paused changes) calls done before the call returns.
    // Typed passwords are taken over: the given strings are wiped.
    void backUpNow(bool manual, Done<void> done = {});
    void confirmPassword(std::string password, Done<void> done);
    void turnOn(std::string password, std::string confirmation, Path folder, Done<void> done);
    void changePassword(std::string current, std::string newPassword, Done<void> done);
    // Calls resume once no turn-on runs.
    void turnOnFinished(std::function<void()> resume);
    void verifyNewest(std::string password, Done<void> done);
    void openBackup(Path file, std::string password, std::shared_ptr<SecretStore> compareWith,
                    Done<OpenedBackup> done);
    // The application model notes the change and reloads after a restore, also a failed one.
    void restore(std::set<std::string> selected, BackupSnapshot snapshot, SafeStore safe,
                 BackupComparison comparison, Done<BackupRestore::Outcome> done);
    void exportBackup(Path destination, Done<void> done);
    void moveFolder(Path newFolder, Done<void> done);
    void refreshFolderStatus(std::function<void()> done = {});

  signals:
    // An observed field or a setting changed.
    void changed();

  private:
    struct Unchanged {
        Bytes fingerprint;
    };
    struct Written {
        std::string hash;
        Bytes fingerprint;
    };
    using RunResult = std::variant<Unchanged, Written>;
    struct NewKey {
        BackupKeyRecord record;
        std::string digest;
    };
    struct Verification {
        Bytes fileFingerprint;
        std::optional<Bytes> current;
        bool older = false;
    };

    template <class T> void assign(T& field, T value) {
        if (field == value)
            return;
        field = std::move(value);
        emit changed();
    }
    void writeSetting(const char* key, const std::optional<BackupSettings::Value>& value);
    // A literal would become a Boolean in the value's variant.
    void writeSetting(const char* key, const char* text) = delete;
    KeyFacts keyFacts() const;
    BackupWarningFacts warningFacts() const;

    // Runs one action under the one-action rule: refuses with `busy` while another runs.
    template <class T>
    void whileBusy(const char* text, std::function<void(Done<T>)> work, Done<T> done) {
        if (busy_) {
            finish(done, Result<T>::failure(std::make_exception_ptr(
                             BackupControllerError::of(BackupControllerError::Case::busy))));
            return;
        }
        assign(busy_, std::optional<std::string>(text));
        work([this, done = std::move(done)](Result<T> result) {
            assign(busy_, std::optional<std::string>());
            finish(done, std::move(result));
        });
    }
    template <class T> static void finish(const Done<T>& done, Result<T> result) {
        if (done)
            done(std::move(result));
    }
    template <class T>
    void inBackground(WorkPriority priority, std::function<T()> work, Done<T> then) {
        runInBackground<T>(*runner_, priority, mailbox_, std::move(work), std::move(then));
    }
    static std::exception_ptr controllerError(BackupControllerError::Case c) {
        return std::make_exception_ptr(BackupControllerError::of(c));
    }

    // Scheduling.
    void scheduleWake();
    void clearPending();
    void scheduleLoop(double seconds);
    void tick(Date now, std::function<void()> done);

    // Runs.
    void performRun(bool manual, Done<void> end);
    void recordSuccess(const std::string& digest, Date time, std::int64_t count);
    void recordFailure(std::exception_ptr error);

    // Key.
    void awaitKeyItem(std::function<std::optional<RawItem>()> keyItem);
    void noteKeyKnown();

    // Password flows.
    void finishTurnOn();
    void applyNewKey(const BackupKeyRecord& record);

    // Verifying.
    void noteOpenedKey(const Bytes& fileFingerprint, const std::optional<Bytes>& current);

    std::shared_ptr<SecretStore> store_;
    BackupSettings settings_;
    Path defaultFolder_;
    std::uint32_t rounds_;
    std::string computerName_;
    Clock clock_;
    std::function<bool()> refusesKeyChanges_ = [] { return false; };
    std::shared_ptr<BackupOperations> operations_;
    std::shared_ptr<BackgroundRunner> runner_;
    std::shared_ptr<Scheduler> scheduler_;
    std::string appVersion_;
    std::shared_ptr<Mailbox> mailbox_;

    bool isOn_ = false;
    std::optional<std::string> lastError_;
    std::optional<Date> newestBackupDate_;
    int backupCount_ = 0;
    std::int64_t totalBytes_ = 0;
    std::optional<Bytes> keyFingerprint_;
    bool keyKnown_ = false;
    bool keyReading_ = false;
    std::optional<std::string> busy_;
    bool isTurningOn_ = false;
    std::vector<std::function<void()>> turnOnWaiters_;
    std::int64_t revision_ = 0;
    std::optional<Date> lastChangeAt_;
    Date lastHourlyCheck_;
    bool started_ = false;
    std::unique_ptr<ScheduledWake> wakeTask_;
    std::unique_ptr<ScheduledWake> loopTask_;
    std::int64_t failuresInARow_ = 0;
    std::optional<Date> lastFailureAt_;
    std::int64_t statusScan_ = 0;
    std::int64_t changeCount_ = 0;
};

} // namespace orrindel
