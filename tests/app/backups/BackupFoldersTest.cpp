#include "app/backups/BackupFolders.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orrindel {
namespace {

TEST(BackupFolders, InsideMeansBelowNotAtOrBeside) {
    const std::filesystem::path drive = "/home/ada/Cloud";
    EXPECT_TRUE(isInsideFolder("/home/ada/Cloud/Backups", drive));
    EXPECT_TRUE(isInsideFolder("/home/ada/Cloud/./Backups/", drive));
    EXPECT_TRUE(isInsideFolder("/home/ada/Other/../Cloud/Backups", drive));
    EXPECT_FALSE(isInsideFolder("/home/ada/Cloud", drive));
    EXPECT_FALSE(isInsideFolder("/home/ada/Cloud/", drive));
    EXPECT_FALSE(isInsideFolder("/home/ada/CloudBackups", drive));
    EXPECT_FALSE(isInsideFolder("/home/ada", drive));
}

TEST(BackupFolders, CloudDriveOffOnlyForFoldersInAMissingDrive) {
    QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    const auto missing = root / "Cloud";
    EXPECT_TRUE(cloudDriveOffMessage(missing / "Backups", missing).has_value());
    EXPECT_TRUE(cloudDriveOffMessage(missing, missing).has_value());
    EXPECT_FALSE(cloudDriveOffMessage(root / "Elsewhere", missing).has_value());
    EXPECT_FALSE(cloudDriveOffMessage(missing / "Backups", std::nullopt).has_value());
    std::filesystem::create_directory(missing);
    EXPECT_FALSE(cloudDriveOffMessage(missing / "Backups", missing).has_value());
}

TEST(BackupFolders, DefaultFolderIsInTheDocumentsFolder) {
    EXPECT_EQ(defaultBackupFolder().filename(), "Orrindel Backups");
}

} // namespace
} // namespace orrindel
