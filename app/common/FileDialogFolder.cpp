#include "app/common/FileDialogFolder.h"

#include <QDir>
#include <QFileInfo>

namespace orrindel {

QString FileDialogFolder::start(const std::filesystem::path& asked) const {
    if (!asked.empty())
        return QString::fromStdString(asked.string());
    if (!last_.isEmpty() && QFileInfo(last_).isDir())
        return last_;
    return QDir::homePath();
}

void FileDialogFolder::remember(const QString& chosen, bool isFolder) {
    if (chosen.isEmpty())
        return;
    last_ = isFolder ? chosen : QFileInfo(chosen).absolutePath();
}

} // namespace orrindel
