#pragma once

// Stand-ins for the controller's clock, timers and background work that let a test decide when
// time passes, and store and file layers that catch any keyring write or file access made on
// the main thread.

#include "app/backups/CoreBackupOperations.h"
#include "app/model/BackgroundRunner.h"
#include "app/model/Scheduler.h"
#include "core/store/Date.h"
#include "core/store/SecretStore.h"
#include "tests/app/support/WakeQueue.h"
#include "tests/support/InterceptingStore.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace orrindel::testing {

inline bool onMainThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Counts the calls made on the main thread that must never be made there.
struct ThreadViolations {
    std::atomic<int> count{0};
    void check() {
        if (onMainThread())
            ++count;
    }
};

class FakeClock {
  public:
    explicit FakeClock(Date start) : now_(start) {}
    Date now() const { return now_; }
    void set(Date date) { now_ = date; }
    void advance(double seconds) { now_.sinceReferenceDate += seconds; }
    Clock clock() {
        return [this] { return now_; };
    }

  private:
    Date now_;
};

// Background work on a real thread pool, counted so a test can wait until all of it (and its
// hand-back) has finished.
class CountingRunner : public BackgroundRunner {
  public:
    void run(WorkPriority priority, std::shared_ptr<Mailbox> mailbox, std::function<void()> work,
             std::function<void()> finish) override {
        ++inFlight_;
        inner_.run(priority, std::move(mailbox), std::move(work),
                   [this, finish = std::move(finish)] {
                       finish();
                       --inFlight_;
                   });
    }
    int inFlight() const { return inFlight_; }
    // Work that a test holds back on purpose and settle does not wait for.
    std::atomic<int> heldBack{0};

    // Runs the event loop until no background work is left; false after the deadline.
    bool settle(std::chrono::seconds deadline = std::chrono::seconds(30)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        QCoreApplication::processEvents();
        while (inFlight_ > heldBack) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            QCoreApplication::processEvents();
        }
        return true;
    }

  private:
    std::atomic<int> inFlight_{0};
    ThreadPoolRunner inner_;
};

// Timers on the fake clock's wall time: nothing fires until the test moves time forward.
class FakeScheduler : public Scheduler {
  public:
    FakeScheduler(FakeClock& clock, CountingRunner& runner) : clock_(clock), runner_(runner) {}

    std::unique_ptr<ScheduledWake> after(double seconds, std::function<void()> fire) override {
        return queue_.add(clock_.now().sinceReferenceDate + seconds, std::move(fire));
    }

    // Fires every wake-up due until the given time, in order, each at its own time, letting its
    // background work finish before the next; the clock ends at `until`.
    void runUntil(Date until) {
        queue_.fireUntil(
            until.sinceReferenceDate, [this](double due) { moveTo(Date{due}); },
            [this] { runner_.settle(); });
        moveTo(until);
    }
    void advance(double seconds) {
        Date until = clock_.now();
        until.sinceReferenceDate += seconds;
        runUntil(until);
    }
    int pending() const { return queue_.pending(); }

  private:
    void moveTo(Date time) {
        if (time > clock_.now())
            clock_.set(time);
    }

    FakeClock& clock_;
    CountingRunner& runner_;
    fakes::WakeQueue queue_;
};

// The store the controller sees: every write, and every read but the key item's quick look,
// must happen in background work.
class ThreadCheckingStore : public testsupport::InterceptingStore {
  public:
    ThreadCheckingStore(std::shared_ptr<SecretStore> inner, ThreadViolations& violations)
        : InterceptingStore(std::move(inner)), violations_(violations) {
        beforeUpdateRawItem = [this](const RawItem&) { violations_.check(); };
        beforeDeleteRawItem = [this](const std::string&, const std::string&) {
            violations_.check();
        };
        beforeSaveSecret = [this](const Secret&) { violations_.check(); };
        beforeDeleteSecret = [this](const std::string&, const std::string&) {
            violations_.check();
        };
    }
    void addRawItem(const RawItem& item) override {
        violations_.check();
        if (beforeAddRawItem)
            beforeAddRawItem(item);
        InterceptingStore::addRawItem(item);
    }
    std::optional<RawItem> rawItem(const std::string& service,
                                   const std::string& account) override {
        if (service != backupKeyService())
            violations_.check();
        return InterceptingStore::rawItem(service, account);
    }
    std::vector<RawItem> rawItems(const std::string& service) override {
        violations_.check();
        return InterceptingStore::rawItems(service);
    }
    std::vector<RawAttributes> rawAttributes(const std::string& service) override {
        violations_.check();
        return InterceptingStore::rawAttributes(service);
    }
    std::vector<std::string> listProjects() override {
        violations_.check();
        return InterceptingStore::listProjects();
    }
    void createProject(const std::string& project) override {
        violations_.check();
        InterceptingStore::createProject(project);
    }
    void addSecret(const Secret& secret) override {
        violations_.check();
        InterceptingStore::addSecret(secret);
    }
    void setProjectMetadata(const ProjectMetadata& metadata, const std::string& project) override {
        violations_.check();
        InterceptingStore::setProjectMetadata(metadata, project);
    }
    // May throw to make an add fail before it reaches the store.
    std::function<void(const RawItem&)> beforeAddRawItem;

  private:
    ThreadViolations& violations_;
};

// The core's keys and files, checked to run off the main thread, with failures a test can
// switch on.
class CheckingOperations : public CoreBackupOperations {
  public:
    explicit CheckingOperations(ThreadViolations& violations) : violations_(violations) {}

    std::atomic<int> writes{0};
    std::atomic<int> snapshots{0};
    // Thrown by writeNew when set.
    std::function<void()> failWrite;
    // Called before a folder summary or opening a file; may block to keep an action running.
    std::function<void(const Path&)> beforeFolderSummary;
    std::function<void(const Path&)> beforeOpenFile;

    BackupKeyRecord makeKeyRecord(std::string_view password, std::uint32_t rounds) override {
        violations_.check();
        return CoreBackupOperations::makeKeyRecord(password, rounds);
    }
    bool isPasswordFor(const BackupKeyRecord& record, std::string_view password) override {
        violations_.check();
        return CoreBackupOperations::isPasswordFor(record, password);
    }
    Snapshot snapshot(SecretStore& store, const std::string& computerName,
                      const std::string& appVersion, Date now) override {
        violations_.check();
        ++snapshots;
        return CoreBackupOperations::snapshot(store, computerName, appVersion, now);
    }
    BackupSnapshot decodeSnapshot(const Bytes& opened) override {
        violations_.check();
        return CoreBackupOperations::decodeSnapshot(opened);
    }
    BackupComparison compare(const BackupSnapshot& snapshot, SecretStore& store) override {
        violations_.check();
        return CoreBackupOperations::compare(snapshot, store);
    }
    BackupRestore::Outcome restore(const std::set<std::string>& selected,
                                   const BackupSnapshot& snapshot, const SafeStore& safe,
                                   const BackupComparison& comparison) override {
        violations_.check();
        return CoreBackupOperations::restore(selected, snapshot, safe, comparison);
    }
    Bytes seal(const Bytes& plaintext, const BackupKeyRecord& record) override {
        violations_.check();
        return CoreBackupOperations::seal(plaintext, record);
    }
    Bytes openFile(const Path& file, std::string_view password) override {
        violations_.check();
        if (beforeOpenFile)
            beforeOpenFile(file);
        return CoreBackupOperations::openFile(file, password);
    }
    BackupHeader readHeader(const Path& file) override {
        violations_.check();
        return CoreBackupOperations::readHeader(file);
    }
    Path writeNew(const Bytes& bytes, const Path& folder, const std::string& name) override {
        violations_.check();
        if (failWrite)
            failWrite();
        auto path = CoreBackupOperations::writeNew(bytes, folder, name);
        ++writes;
        return path;
    }
    void writeTo(const Bytes& bytes, const Path& location) override {
        violations_.check();
        CoreBackupOperations::writeTo(bytes, location);
        ++writes;
    }
    BackupFiles::FolderSummary folderSummary(const Path& folder) override {
        violations_.check();
        if (beforeFolderSummary)
            beforeFolderSummary(folder);
        return CoreBackupOperations::folderSummary(folder);
    }
    std::optional<Date> modificationTime(const Path& file) override {
        violations_.check();
        return CoreBackupOperations::modificationTime(file);
    }

  private:
    ThreadViolations& violations_;
};

} // namespace orrindel::testing
