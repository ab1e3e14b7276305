#pragma once

#include <QString>

#include <filesystem>

namespace orrindel {

// Where a file dialog opens: the folder its caller asks for, or the nearest folder above it that
// exists (a remembered folder may have been deleted since, a default one not made yet); else the
// folder of the user's last choice in it, else the home folder; never the process's working
// folder. The file system's root counts only when asked for: a folder missing up to there
// leaves nothing of the user's to start in.
class FileDialogFolder {
  public:
    QString start(const std::filesystem::path& asked = {}) const;
    // Remembers the folder of a chosen file, or a chosen folder itself.
    void remember(const QString& chosen, bool isFolder);

  private:
    QString last_;
};

} // namespace orrindel
