#include "app/backups/BackupController.h"
#include "app/backups/CoreBackupOperations.h"
#include "app/shell/TimerScheduler.h"
#include "core/backup/BackupKeyRecord.h"
#include "core/store/InMemoryStore.h"
#include "tests/app/backups/ControllerFixture.h"
#include "tests/app/support/HeldKeyRead.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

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

// Runs the event loop until `done` holds; false after a generous deadline.
bool spinUntil(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 30'000);
}

const BackupKeyRecord record{
    .publicKey = Bytes(32, 1), .fingerprint = Bytes(8, 2), .salt = Bytes(16, 3), .rounds = 600'000};

// The application reads the backup key while Qt starts and hands the item to the controller,
// which takes it once it comes, exactly as from its own read, and doesn't read the store again.
TEST(ControllerKeyReadAhead, TheControllerStartsFromTheItemReadAhead) {
    auto store = std::make_shared<InMemoryStore>();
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
        // The answer is taken on the main thread, by its event loop.
        EXPECT_EQ(controller.keyState(), BackupKeyState::reading);
        ASSERT_TRUE(spinUntil([&] { return !controller.keyReading(); }));
        EXPECT_EQ(controller.keyState(), c.state);
        EXPECT_EQ(controller.isOn(), c.on);
        EXPECT_EQ(controller.keyFingerprint(),
                  c.on ? std::optional<Bytes>(record.fingerprint) : std::nullopt);
    }
    // Read by the controller itself, the same store's key is on at once.
    QTemporaryDir dir;
    QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
    BackupController reading(setupIn(dir, settings, store));
    EXPECT_TRUE(reading.isOn());
    EXPECT_FALSE(reading.keyReading());
    EXPECT_EQ(BackupController::readKeyItem(*store), record.item(*store));
}

// A keyring slow to answer: the controller is made, and works, while the key's read is held.
class HeldKeyReadAhead : public testing::ControllerFixture {
  protected:
    // Made with the held read; the runner's settling doesn't wait for it.
    void makeHeld() {
        ++runner_->heldBack;
        make(held.read());
        ASSERT_TRUE(spinUntil([&] { return held.started() || held.answered(); }));
    }
    void release() {
        held.release();
        --runner_->heldBack;
        settle();
        ASSERT_FALSE(held.answeredByDeadline());
    }

    testing::HeldKeyRead held;
};

TEST_F(HeldKeyReadAhead, TheControllerIsMadeBeforeTheKeyringAnswersAndTakesTheKeyAfter) {
    held.answerWith(record.item(*store_));
    makeHeld();
    EXPECT_FALSE(held.answered()) << "the controller waited for the keyring as it was made";
    // Meanwhile it claims nothing: neither off, nor unreadable, nor a warning.
    EXPECT_EQ(controller().keyState(), BackupKeyState::reading);
    EXPECT_FALSE(controller().isOn());
    EXPECT_FALSE(controller().keyKnown());
    EXPECT_EQ(controller().warning(), std::nullopt);
    int changes = 0;
    QObject::connect(&controller(), &BackupController::changed, [&] { ++changes; });
    release();
    EXPECT_GT(changes, 0) << "the windows are told";
    EXPECT_FALSE(controller().keyReading());
    EXPECT_TRUE(controller().isOn());
    EXPECT_EQ(controller().keyState(), BackupKeyState::unconfirmed);
    EXPECT_EQ(controller().keyFingerprint(), record.fingerprint);
}

// What the controller learns of the key while the first read is held is newer than that read:
// its late answer (no key, read before) changes nothing, and a change noted meanwhile is backed
// up on time.
class LateKeyAnswer : public HeldKeyReadAhead {
  protected:
    void learnMeanwhile(const std::function<void()>& learn) {
        held.answerWith(std::nullopt);
        makeHeld();
        controller().start();
        learn();
        ASSERT_TRUE(controller().isOn());
        const auto fingerprint = controller().keyFingerprint();
        const auto state = controller().keyState();
        addSecretItem("LATER", "value");
        controller().noteChange();
        const auto due = controller().dueDate();
        ASSERT_TRUE(due.has_value());

        release();
        EXPECT_TRUE(controller().isOn());
        EXPECT_EQ(controller().keyFingerprint(), fingerprint);
        EXPECT_EQ(controller().keyState(), state);
        EXPECT_EQ(controller().dueDate(), due);
        const int writes = ops_->writes;
        scheduler_->runUntil(*due);
        settle();
        EXPECT_EQ(ops_->writes, writes + 1) << "the pending change is backed up at its time";
    }
};

// A change: its note reads the key, which was turned on elsewhere.
TEST_F(LateKeyAnswer, AfterAChangeWhoseNoteReadTheKey) {
    learnMeanwhile([&] {
        const BackupKeyRecord elsewhere =
            CoreBackupOperations().makeKeyRecord(password, BackupCrypto::minRounds);
        store_->addRawItem(elsewhere.item(*store_));
        addSecretItem("API_KEY", "value");
        controller().noteChange();
    });
}

// Backups turned on here.
TEST_F(LateKeyAnswer, AfterBackupsWereTurnedOnHere) {
    learnMeanwhile([&] { ASSERT_TRUE(turnOn().ok()); });
}

} // namespace
} // namespace orrindel
