// A restore through the restore sheet on the real keyring of the test session: the ticked items,
// and only those, are back, as the built kelto reads them.

#include "app/backups/BackupRestoreSession.h"
#include "app/backups/views/BackupRestoreSheet.h"
#include "core/store/KeychainStore.h"
#include "tests/app/backups/BackupModelFixture.h"
#include "tests/app/support/Kelto.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace orrindel::testing {
namespace {

// Works on a real keyring that outlives the process, so it has to clean up after itself. The
// project's name carries the process id, which keeps runs at the same time apart, while the backup
// key has the fixed account "current" and is removed both before and after the test.
class KeyringRestoreTest : public BackupModelFixture {
  protected:
    void SetUp() override {
        // Whatever is thrown while opening or clearing the keyring goes to keyringMissing(). If
        // make() itself threw, keyring is still null, which TearDown() checks before it cleans up.
        try {
            keyring = KeychainStore::make(testNamespaceEnvironment(), {.allowed = true});
            // A key left by an interrupted run would keep backups from turning on.
            if (keyring->rawItem(keyring->backupKeyService(), "current"))
                keyring->deleteRawItem(keyring->backupKeyService(), "current");
        } catch (const std::exception& error) {
            testing::keyringMissing(error);
        }
    }
    void TearDown() override {
        // The sheet, the controller and the model go first, so that none of them is using the
        // keyring while its items are deleted.
        sheet_.reset();
        controller.reset();
        model.reset();
        if (!keyring)
            return;
        // The key and the project's items are removed in separate try blocks, so a failure on the
        // key, for instance when it was never made, doesn't leave the secrets behind.
        try {
            keyring->deleteRawItem(keyring->backupKeyService(), "current");
        } catch (const std::exception&) {
        }
        try {
            for (const auto& raw : keyring->rawItems(keyring->service(project)))
                keyring->deleteRawItem(raw.service, raw.account);
            // A restore moves the replaced value of CHANGED to Recently Deleted, so that is
            // emptied as well. The comparison of projects spares the entries of others in the same
            // keyring.
            SafeStore safe{keyring, [] { return Date::now(); }};
            for (const auto& entry : safe.recentlyDeleted())
                if (entry.project == project)
                    safe.deleteNow(entry);
        } catch (const std::exception&) {
        }
    }
    // Reads the value as a separate program gets it, not through this process's store. printf %s
    // adds no newline, and an unset variable expands to nothing, which is why LEFT_OUT is expected
    // to be an empty string at the end.
    std::optional<std::string> value(const std::string& name) {
        return keltoShell(project, "printf %s \"$" + name + "\"", files.path().toStdString());
    }

    std::string project = "restore-" + std::to_string(::getpid());
    std::shared_ptr<KeychainStore> keyring;
    std::unique_ptr<BackupRestoreSheet> sheet_;
    QTemporaryDir files;
};

TEST_F(KeyringRestoreTest, TheTickedItemsAndOnlyThoseComeBack) {
    auto& app = modelWithBackups(keyring);
    keyring->createProject(project);
    // KEEP is never touched, MISSING is deleted and ticked, CHANGED is altered and ticked, and
    // LEFT_OUT is deleted but not ticked. All four are added before turnOn(), whose first backup
    // has to contain them.
    for (const char* name : {"KEEP", "MISSING", "CHANGED", "LEFT_OUT"})
        keyring->addSecret({project, name, toBytes(std::string("backed up ") + name), {}});
    turnOn();
    const auto files = backupFiles();
    ASSERT_EQ(files.size(), 1u);
    keyring->deleteRawItem(keyring->service(project), "MISSING");
    keyring->deleteRawItem(keyring->service(project), "LEFT_OUT");
    auto changed = *keyring->rawItem(keyring->service(project), "CHANGED");
    changed.value = toBytes("changed here");
    keyring->updateRawItem(changed);
    // Checks the preparation: had the update not taken effect, CHANGED would still hold its backed
    // up value and the last checks would pass without any restore.
    ASSERT_EQ(value("CHANGED"), "changed here");

    sheet_ = std::make_unique<BackupRestoreSheet>(app, *controller);
    sheet_->show();
    BackupRestoreSession& session = sheet_->session();
    session.setFile(files.front());
    sheet_->passwordField()->setText(password);
    session.setPassword(password);
    QTest::mouseClick(sheet_->openButton(), Qt::LeftButton);
    // Waiting for an error too ends the wait at once on a failure. The next line can then
    // dereference error(), since without a comparison only an error can have ended the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.comparison() || session.error(); }, 120'000));
    ASSERT_TRUE(session.comparison()) << *session.error();

    // Other tests share the session's keyring: tick exactly this test's items.
    const std::string prefix = keyring->service(project) + "/";
    for (const auto* list : {&session.comparison()->secrets, &session.comparison()->trashEntries})
        for (const auto& item : *list) {
            // The prefix ends with a slash, so a service whose name merely continues this one
            // doesn't match, as restore-123 continues restore-12.
            const bool ours = item.id.starts_with(prefix);
            // Read before setSelected() below overwrites it: an item that is missing here is
            // ticked from the start.
            if (ours && item.name == "MISSING") {
                EXPECT_TRUE(session.selection().count(item.id));
            }
            const bool wanted = ours && (item.name == "MISSING" || item.name == "CHANGED");
            // Called for every item and not only for the wanted ones, because missing items come
            // ticked: LEFT_OUT and those of other tests have to be unticked.
            session.setSelected(item, wanted);
        }
    // Stops before the restore if anything but MISSING and CHANGED is ticked, as it would be
    // written to the shared keyring.
    ASSERT_EQ(session.selection().size(), 2u);
    QTest::mouseClick(sheet_->restoreButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.outcome() || session.error(); }, 120'000));
    ASSERT_TRUE(session.outcome()) << *session.error();
    EXPECT_EQ(session.outcome()->restored.size(), 2u);

    EXPECT_EQ(value("MISSING"), "backed up MISSING");
    EXPECT_EQ(value("CHANGED"), "backed up CHANGED");
    EXPECT_EQ(value("KEEP"), "backed up KEEP");
    EXPECT_EQ(value("LEFT_OUT"), "");
    // The empty text above would also fit a secret with an empty value; the lookup shows that the
    // item doesn't exist.
    EXPECT_FALSE(keyring->rawItem(keyring->service(project), "LEFT_OUT"));
}

} // namespace
} // namespace orrindel::testing
