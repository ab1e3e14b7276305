/*
 * Checks which stored values BackupSettings accepts as a flag, a date or text, with a mismatched
 * value reading as absent instead of being converted. The fixture writes INI content to a
 * temporary file and opens it with QSettings; the tests then read it through BackupSettings, write
 * through it and reopen the file, or put raw values straight into QSettings.
 */
#include "app/backups/BackupSettings.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orrindel {
namespace {

// Settings as they come back from an INI file written earlier.
class BackupSettingsFile : public ::testing::Test {
  protected:
    QSettings& fromFile(const char* content) {
        // Each call gets a new file name, because QSettings objects on one path share their cached
        // values within a process.
        const QString path = dir_.filePath(QStringLiteral("settings-%1.ini").arg(++files_));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Replaces the object of an earlier call, so a reference returned before is no longer
        // valid.
        settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
        return *settings_;
    }

    QTemporaryDir dir_;
    int files_ = 0;
    // Declared after dir_ so that it is destroyed first, while the directory its file lives in
    // still exists.
    std::unique_ptr<QSettings> settings_;
};

TEST_F(BackupSettingsFile, ValuesOfAnotherKindReadAsAbsent) {
    // An INI file keeps no types, so the text decides: "true" is a flag but "yes" isn't, and
    // neither a bare 5 nor an ISO time counts as a date.
    BackupSettings settings(fromFile("[General]\n"
                                     "backupPending=true\n"
                                     "lastBackupErrorLasting=yes\n"
                                     "lastBackupAt=5\n"
                                     "backupPendingSince=2026-01-01T00:00:00Z\n"
                                     "lastBackupHash=abc\n"));
    EXPECT_EQ(settings.flag(BackupSettings::backupPending), true);
    EXPECT_EQ(settings.flag(BackupSettings::lastBackupErrorLasting), std::nullopt);
    EXPECT_EQ(settings.flag(BackupSettings::lastBackupHash), std::nullopt);
    EXPECT_EQ(settings.date(BackupSettings::lastBackupAt), std::nullopt);
    EXPECT_EQ(settings.date(BackupSettings::backupPendingSince), std::nullopt);
    EXPECT_EQ(settings.text(BackupSettings::lastBackupHash), "abc");
    EXPECT_EQ(settings.text(BackupSettings::lastBackupError), std::nullopt);
}

TEST_F(BackupSettingsFile, WrittenValuesComeBackWithTheirKind) {
    QSettings& qsettings = fromFile("");
    BackupSettings settings(qsettings);
    // A quarter second is exact in binary, so the equality check below also catches a fraction
    // lost on the way.
    const Date when = Date::fromUnix(1'765'000'000.25);
    settings.write(BackupSettings::backupPending, true);
    settings.write(BackupSettings::lastBackupAt, when);
    settings.write(BackupSettings::backupFolder, std::string("/tmp/b"));
    // Pending changes must reach the file before a second QSettings object opens it.
    qsettings.sync();

    QSettings reread(qsettings.fileName(), QSettings::IniFormat);
    BackupSettings again(reread);
    EXPECT_EQ(again.flag(BackupSettings::backupPending), true);
    EXPECT_EQ(again.date(BackupSettings::lastBackupAt), when);
    EXPECT_EQ(again.text(BackupSettings::backupFolder), "/tmp/b");
    // A date is no text, a Boolean no date.
    EXPECT_EQ(again.text(BackupSettings::lastBackupAt), std::nullopt);
    EXPECT_EQ(again.date(BackupSettings::backupPending), std::nullopt);

    // Writing nullopt clears the value: the flag then reads as absent, not as false.
    settings.write(BackupSettings::backupPending, std::nullopt);
    EXPECT_EQ(settings.flag(BackupSettings::backupPending), std::nullopt);
}

TEST_F(BackupSettingsFile, NumbersSetInThisSessionAreNoTextOrFlag) {
    QSettings& qsettings = fromFile("");
    // Set directly, the values stay integers, unlike text read from a file; a 1 must not pass for
    // true.
    qsettings.setValue(BackupSettings::backupFolder, 5);
    qsettings.setValue(BackupSettings::backupPending, 1);
    BackupSettings settings(qsettings);
    EXPECT_EQ(settings.text(BackupSettings::backupFolder), std::nullopt);
    EXPECT_EQ(settings.flag(BackupSettings::backupPending), std::nullopt);
}

} // namespace
} // namespace orrindel
