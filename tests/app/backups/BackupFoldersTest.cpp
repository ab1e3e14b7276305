/*
 * Checks the default backup folder and what turning backups on does when that folder, or Documents
 * above it, is not there yet. The fixture points HOME and XDG_CONFIG_HOME at a temporary home and
 * puts the earlier values back afterwards. This has to happen before the model is built, since the
 * controller then settles on its default folder.
 */
#include "app/backups/BackupFolders.h"

#include "tests/app/backups/BackupModelFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace orrindel {
namespace {

namespace fs = std::filesystem;

TEST(BackupFolders, DefaultFolderIsInTheDocumentsFolder) {
    EXPECT_EQ(defaultBackupFolder().filename(), "Orrindel Backups");
}

// Backups turned on with the folder they start with, on a home of a new account: no Documents
// folder yet, and no folders of the desktop's own named.
class BackupFoldersOnANewHome : public testing::BackupModelFixture {
  protected:
    // The old values are saved before they are overwritten. The flag makes modelWithBackups leave
    // the default folder unset, so the controller chooses its own.
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
            before_.emplace_back(name, qgetenv(name));
        qputenv("HOME", QByteArray::fromStdString(home().string()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home() / ".config").string()));
        applicationDefaultFolder = true;
    }
    void TearDown() override {
        for (const auto& [name, value] : before_)
            qputenv(name, value);
    }

    std::vector<std::pair<const char*, QByteArray>> before_;
};

TEST_F(BackupFoldersOnANewHome, TurningOnMakesTheDefaultFolderWithDocumentsAboveIt) {
    modelWithBackups();
    const fs::path folder = home() / "Documents" / "Orrindel Backups";
    ASSERT_EQ(controller->folder(), folder);
    // Building the controller must not create anything; the folders appear when backups are turned
    // on.
    ASSERT_FALSE(fs::exists(home() / "Documents"));
    auto result = wait<void>([&](Done<void> done) {
        controller->turnOn(password, password, controller->folder(), std::move(done));
    });
    ASSERT_TRUE(result.ok()) << errorMessage(result.error());
    EXPECT_TRUE(controller->isOn());
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        files += entry.path().extension() == ".orrindel-backup";
    EXPECT_EQ(files, 1);
}

TEST_F(BackupFoldersOnANewHome, AFileInThePlaceOfDocumentsIsRefusedWithTheSystemsReason) {
    // The temporary stream closes at the end of this statement, so a regular file is in place
    // before the model is built.
    std::ofstream(home() / "Documents") << "notes";
    modelWithBackups();
    auto result = wait<void>([&](Done<void> done) {
        controller->turnOn(password, password, controller->folder(), std::move(done));
    });
    ASSERT_FALSE(result.ok());
    // A folder cannot be made below a regular file, and the reason in brackets is the system's own
    // text for that.
    EXPECT_EQ(errorMessage(result.error()),
              "Orrindel can't use " + (home() / "Documents" / "Orrindel Backups").string() +
                  " as a backup folder (Not a directory). Nothing was written.");
    EXPECT_FALSE(controller->isOn());
    // A refusal must not leave a backup key behind in the store.
    EXPECT_FALSE(controller->store()->rawItem(controller->store()->backupKeyService(),
                                              std::string(BackupKeyRecord::account)));
}

} // namespace
} // namespace orrindel
