#pragma once

// The application model with the real backup controller beside it: the in-memory store (or any
// store a test hands in), a temporary home and backup folder, the fastest key derivation the
// format accepts, and real background work whose answers arrive through the event loop.

#include "app/backups/BackupController.h"
#include "app/backups/CoreBackupOperations.h"
#include "app/shell/TimerScheduler.h"
#include "core/backup/BackupCrypto.h"
#include "core/store/SafeStore.h"
#include "tests/app/support/ModelFixture.h"

#include <QTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orrindel::testing {

class BackupModelFixture : public ModelFixture {
  public:
    static constexpr const char* password = "correct horse battery";

    BackupModelFixture() {
        setupDoneBefore();
        std::filesystem::create_directories(home());
    }
    ~BackupModelFixture() override {
        controller.reset();
        model.reset();
    }

    std::filesystem::path backupFolder() const { return home() / "Orrindel Backups"; }

    // The backup key's read as the application starts it ahead; empty: the controller's own.
    std::function<std::optional<RawItem>()> keyItem;
    // The controller's own default folder, as the application has it, instead of backupFolder().
    bool applicationDefaultFolder = false;

    // The model over `over` (default: the fixture's faulty in-memory store) with a controller;
    // `adjust` changes the model's setup first.
    AppModel& modelWithBackups(std::shared_ptr<SecretStore> over = nullptr,
                               const std::function<void(AppModel::Setup&)>& adjust = {}) {
        auto s = setup();
        if (over)
            s.store = over;
        if (adjust)
            adjust(s);
        model.reset();
        controller.reset();
        model = std::make_unique<AppModel>(s);
        BackupController::Setup c;
        c.store = s.store;
        c.settings = &settings->settings();
        if (!applicationDefaultFolder)
            c.defaultFolder = backupFolder();
        c.rounds = BackupCrypto::minRounds;
        c.computerName = "Test Computer";
        c.clock = [] { return Date::now(); };
        c.scheduler = std::make_shared<TimerScheduler>();
        c.appVersion = "1.0";
        c.keyItem = keyItem;
        controller = std::make_unique<BackupController>(c);
        model->setBackups(controller.get());
        model->reload();
        return *model;
    }

    template <class T> Result<T> wait(const std::function<void(Done<T>)>& start) {
        std::optional<Result<T>> out;
        start([&out](Result<T> result) { out.emplace(std::move(result)); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return out.has_value(); }, 120'000));
        if (!out)
            return Result<T>::failure(std::make_exception_ptr(std::runtime_error("no end")));
        return std::move(*out);
    }
    void turnOn() {
        std::filesystem::create_directories(backupFolder());
        auto result = wait<void>([&](Done<void> d) {
            controller->turnOn(password, password, backupFolder(), std::move(d));
        });
        ASSERT_TRUE(result.ok()) << errorMessage(result.error());
    }
    std::vector<std::filesystem::path> backupFiles() const {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(backupFolder(), ec))
            if (entry.path().extension() == ".orrindel-backup")
                files.push_back(entry.path());
        return files;
    }
    BackupSnapshot readBackup(const std::filesystem::path& file, const std::string& with) {
        CoreBackupOperations ops;
        return ops.decodeSnapshot(ops.openFile(file, with));
    }

    // A backup of project p {S1, S2, S3}, the settings record of project q and two Recently
    // Deleted entries T1 and T2; afterwards S1 and q's record are gone here, S3 and T2 differ
    // and T1 is gone from Recently Deleted. Gives the backup file.
    std::filesystem::path restoreScenario(const std::shared_ptr<SecretStore>& shared) {
        SecretStore& s = *shared;
        SafeStore safe{shared, [] { return Date::now(); }};
        s.createProject("p");
        s.createProject("q");
        for (const char* name : {"S1", "S2", "S3", "T1", "T2"})
            s.addSecret({"p", name, toBytes(std::string("value of ") + name), {}});
        safe.deleteSecret("p", "T1");
        safe.deleteSecret("p", "T2");
        turnOn();
        auto files = backupFiles();
        EXPECT_EQ(files.size(), 1u);
        s.deleteRawItem(s.service("p"), "S1");
        auto s3 = *s.rawItem(s.service("p"), "S3");
        s3.value = toBytes("changed here");
        s.updateRawItem(s3);
        s.deleteRawItem(s.service("q"), "__project__");
        for (const TrashEntry& entry : safe.recentlyDeleted())
            if (entry.name == "T1")
                safe.deleteNow(entry);
        // What is left in Recently Deleted is T2's entry.
        auto left = s.rawItems(s.trashService());
        EXPECT_EQ(left.size(), 1u);
        for (RawItem item : left) {
            item.value = toBytes("changed in Recently Deleted");
            s.updateRawItem(item);
        }
        return files.empty() ? std::filesystem::path() : files.front();
    }

    std::unique_ptr<BackupController> controller;
};

} // namespace orrindel::testing
