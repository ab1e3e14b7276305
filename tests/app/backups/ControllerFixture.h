/*
 * Gives controller tests a complete BackupController whose surroundings they can steer and
 * inspect. A test calls make first, then starts actions through wait or its wrappers, which run
 * the event loop until background work has handed its result back. The store and the file
 * operations share one violation counter, which TearDown checks after the last work has settled.
 */
#pragma once

#include "app/backups/BackupController.h"
#include "core/backup/BackupCrypto.h"
#include "core/store/InMemoryStore.h"
#include "tests/app/backups/TestDoubles.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <stdlib.h>

namespace orrindel::testing {

// One controller over an in-memory store, a temporary backup folder, its own settings file, a
// fake clock and fake timers; background work runs on real threads.
class ControllerFixture : public ::testing::Test {
  protected:
    using Case = BackupControllerError::Case;
    using Path = std::filesystem::path;

    static constexpr const char* password = "correct horse battery";
    static constexpr double t0 = 800'000'000;

    ControllerFixture() {
        // mkdtemp fills in the X characters in place, so the pattern must be a writable string;
        // each test gets its own directory.
        std::string pattern = std::filesystem::temp_directory_path() / "orrindel-app-XXXXXX";
        root_ = ::mkdtemp(pattern.data());
        folder_ = root_ / "Backups";
        std::filesystem::create_directory(folder_);
        settings_ = std::make_unique<QSettings>(QString::fromStdString((root_ / "s.ini").string()),
                                                QSettings::IniFormat);
    }
    ~ControllerFixture() override {
        // The controller goes before its folder and settings file are deleted.
        controller_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    void TearDown() override {
        // Work still running could add violations, so it has to finish before the count is read.
        EXPECT_TRUE(runner_->settle());
        EXPECT_EQ(violations_.count, 0) << "a keyring write or file access ran on the main thread";
    }

    // `keyItem`: the backup key's item as the application reads it ahead (Setup::keyItem).
    BackupController& make(std::function<std::optional<RawItem>()> keyItem = {}) {
        BackupController::Setup setup;
        // The controller gets the checking wrapper, while the fixture itself writes to store_
        // beneath it.
        setup.store = checked_;
        // A plain pointer: settings_ must outlive the controller.
        setup.settings = settings_.get();
        setup.defaultFolder = folder_;
        // Turning backups on derives a real key, so the lowest round count keeps the tests quick.
        setup.rounds = BackupCrypto::minRounds;
        setup.computerName = "Test Computer";
        setup.clock = clock_.clock();
        setup.operations = ops_;
        setup.runner = runner_;
        setup.scheduler = scheduler_;
        setup.appVersion = "1.0";
        setup.keyItem = std::move(keyItem);
        // A second call builds the new controller on the same store and settings before the old
        // one is destroyed; references to the old one then end.
        controller_ = std::make_unique<BackupController>(std::move(setup));
        return *controller_;
    }
    BackupController& controller() { return *controller_; }

    // Starts an action and waits for its end.
    template <class T> Result<T> wait(const std::function<void(Done<T>)>& start) {
        std::optional<Result<T>> out;
        start([&out](Result<T> result) { out.emplace(std::move(result)); });
        // The result is handed back through the main thread's event loop, which settle runs;
        // merely blocking here would never receive it.
        EXPECT_TRUE(runner_->settle());
        EXPECT_TRUE(out.has_value()) << "the action never ended";
        // EXPECT_TRUE records a failure but doesn't leave the function, so an empty result must
        // not be dereferenced below.
        if (!out)
            return Result<T>::failure(std::make_exception_ptr(std::runtime_error("no end")));
        return std::move(*out);
    }
    Result<void> turnOn(const std::string& pw = password) {
        return wait<void>([&](Done<void> d) { controller().turnOn(pw, pw, folder_, d); });
    }
    Result<void> backUpNow() {
        return wait<void>([&](Done<void> d) { controller().backUpNow(true, d); });
    }

    // Gives nullopt both for success and for an error of another type, so nullopt alone doesn't
    // prove that the action worked.
    static std::optional<Case> caseOf(const Result<void>& result) {
        try {
            result.get();
        } catch (const BackupControllerError& e) {
            return e.kind();
        } catch (...) {
        }
        return std::nullopt;
    }
    static std::string messageOf(const Result<void>& result) {
        return errorMessage(result.error());
    }

    // Backup files in a folder.
    static int backupFiles(const Path& folder) {
        int n = 0;
        std::error_code ec;
        // With the error code, a folder that is missing or can't be read counts as 0 files instead
        // of throwing. Subfolders aren't searched.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            n += entry.path().extension() == ".orrindel-backup" ? 1 : 0;
        return n;
    }
    void addSecretItem(const std::string& name, const std::string& value) {
        // Adds straight to the inner store: through checked_, this call on the main thread would
        // count as a violation.
        store_->addRawItem(RawItem{.service = store_->service("shared"),
                                   .account = name,
                                   .label = std::nullopt,
                                   .value = toBytes(value),
                                   .generic = std::nullopt});
    }
    void settle() { EXPECT_TRUE(runner_->settle()); }
    // Counts from the start time t0, not from where the fake clock stands now.
    Date at(double offset) const { return Date{t0 + offset}; }

    Path root_;
    Path folder_;
    // Members are built in this order: the counter must exist before checked_ and ops_, which keep
    // references to it, as clock_ and runner_ must before scheduler_.
    ThreadViolations violations_;
    std::shared_ptr<InMemoryStore> store_ = std::make_shared<InMemoryStore>();
    std::shared_ptr<ThreadCheckingStore> checked_ =
        std::make_shared<ThreadCheckingStore>(store_, violations_);
    std::shared_ptr<CheckingOperations> ops_ = std::make_shared<CheckingOperations>(violations_);
    FakeClock clock_{Date{t0}};
    std::shared_ptr<CountingRunner> runner_ = std::make_shared<CountingRunner>();
    std::shared_ptr<FakeScheduler> scheduler_ = std::make_shared<FakeScheduler>(clock_, *runner_);
    std::unique_ptr<QSettings> settings_;
    // Declared last so that it is destroyed before everything it uses.
    std::unique_ptr<BackupController> controller_;
};

} // namespace orrindel::testing
