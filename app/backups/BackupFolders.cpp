/*
 * Builds the default backup folder path without creating it, falling back to the home directory
 * when Qt reports no documents location.
 */
#include "app/backups/BackupFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace orrindel {

std::filesystem::path defaultBackupFolder() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath() + QStringLiteral("/Documents");
    return std::filesystem::path(documents.toStdString()) / "Orrindel Backups";
}

} // namespace orrindel
