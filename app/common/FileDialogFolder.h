#pragma once

#include <QString>

#include <filesystem>

namespace orrindel {

// Where a file dialog opens: the folder its caller asks for, else the folder of the user's last
// choice in it, else the home folder; never the process's working folder.
class FileDialogFolder {
  public:
    QString start(const std::filesystem::path& asked = {}) const;
    // Remembers the folder of a chosen file, or a chosen folder itself.
    void remember(const QString& chosen, bool isFolder);

  private:
    QString last_;
};

} // namespace orrindel
