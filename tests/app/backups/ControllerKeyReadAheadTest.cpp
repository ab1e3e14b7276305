#include "app/backups/BackupController.h"
#include "app/shell/TimerScheduler.h"
#include "core/backup/BackupKeyRecord.h"
#include "core/store/InMemoryStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace orrindel {
namespace {

// A controller on `store` whose settings and backups folder live in `dir`.
BackupController::Setup setupIn(const QTemporaryDir& dir, QSettings& settings,
                                std::shared_ptr<SecretStore> store,
                                std::function<std::optional<RawItem>()> keyItem = {}) {
    return BackupController::Setup{
        .store = std::move(store),
        .settings = &settings,
        .defaultFolder = std::filesystem::path(dir.filePath("Backups").toStdString()),
        .computerName = "computer",
        .scheduler = std::make_shared<TimerScheduler>(),
        .keyItem = std::move(keyItem),
    };
}

// The application reads the backup key while Qt starts and hands the item to the controller,
// which must start from it exactly as from its own read, and not read the store again.
TEST(ControllerKeyReadAhead, TheControllerStartsFromTheItemReadAhead) {
    auto store = std::make_shared<InMemoryStore>();
    const BackupKeyRecord record{.publicKey = Bytes(32, 1),
                                 .fingerprint = Bytes(8, 2),
                                 .salt = Bytes(16, 3),
                                 .rounds = 600'000};
    // The store holds a key, so a controller that read it again would say backups are on.
    store->addRawItem(record.item(*store));
    struct Case {
        const char* name;
        std::function<std::optional<RawItem>()> keyItem;
        BackupKeyState state;
        bool on;
    };
    const Case cases[] = {
        {"a key", [&] { return std::optional<RawItem>(record.item(*store)); },
         BackupKeyState::unconfirmed, true},
        {"no key", [] { return std::optional<RawItem>(); }, BackupKeyState::absent, false},
        {"a failed read", []() -> std::optional<RawItem> { throw std::runtime_error("locked"); },
         BackupKeyState::unreadable, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
        BackupController controller(setupIn(dir, settings, store, c.keyItem));
        EXPECT_EQ(controller.keyState(), c.state);
        EXPECT_EQ(controller.isOn(), c.on);
        EXPECT_EQ(controller.keyFingerprint(),
                  c.on ? std::optional<Bytes>(record.fingerprint) : std::nullopt);
    }
    // Read by the controller itself, the same store's key is on.
    QTemporaryDir dir;
    QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
    BackupController reading(setupIn(dir, settings, store));
    EXPECT_TRUE(reading.isOn());
    EXPECT_EQ(BackupController::readKeyItem(*store), record.item(*store));
}

} // namespace
} // namespace orrindel
