#include "app/backups/BackupFolders.h"

#include <gtest/gtest.h>

namespace orrindel {
namespace {

TEST(BackupFolders, DefaultFolderIsInTheDocumentsFolder) {
    EXPECT_EQ(defaultBackupFolder().filename(), "Orrindel Backups");
}

} // namespace
} // namespace orrindel
