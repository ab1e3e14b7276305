/*
 * Builds the user-visible sentences about backup counts, password changes and exports.
 */
#include "app/backups/BackupTabTexts.h"

#include <QLocale>

namespace orrindel {

QString backupCountText(int count, std::int64_t totalBytes) {
    // Only a count of 1 takes the singular. Sizes use steps of 1000 and one decimal, so 2100 bytes
    // read "2.1 kB", with the decimal sign of the default locale.
    return QStringLiteral("%1 %2, %3")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("backup") : QStringLiteral("backups"))
        .arg(QLocale().formattedDataSize(totalBytes, 1, QLocale::DataSizeSIFormat));
}

QString passwordChangedMessage() {
    return QStringLiteral("Backup password changed. New backups use the new password. Backups "
                          "made before now still open only with the old password, so keep it "
                          "saved.");
}

QString exportedMessage(const QString& fileName) {
    return QStringLiteral("Saved ") + fileName +
           QStringLiteral(". It opens with your current backup password.");
}

} // namespace orrindel
