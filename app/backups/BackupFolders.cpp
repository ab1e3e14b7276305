#include "app/backups/BackupFolders.h"

#include "app/backups/BackupControllerError.h"

#include <QDir>
#include <QStandardPaths>

namespace orrindel {
namespace {

std::string standardized(const std::filesystem::path& path) {
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

std::filesystem::path defaultBackupFolder() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath() + QStringLiteral("/Documents");
    return std::filesystem::path(documents.toStdString()) / "Orrindel Backups";
}

bool isInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& cloudDrive) {
    const std::string f = standardized(folder);
    const std::string d = standardized(cloudDrive);
    return f.size() > d.size() + 1 && f.compare(0, d.size(), d) == 0 && f[d.size()] == '/';
}

std::optional<std::string>
cloudDriveOffMessage(const std::filesystem::path& folder,
                      const std::optional<std::filesystem::path>& drive) {
    if (!drive)
        return std::nullopt;
    if (standardized(folder) != standardized(*drive) && !isInsideFolder(folder, *drive))
        return std::nullopt;
    std::error_code ignored;
    if (std::filesystem::is_directory(*drive, ignored))
        return std::nullopt;
    return BackupControllerError::of(BackupControllerError::Case::cloudDriveOff).message();
}

std::optional<bool> uploadStateOf(const std::filesystem::path&) {
    return std::nullopt;
}

} // namespace orrindel
