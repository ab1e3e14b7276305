#pragma once

#include <filesystem>
#include <set>
#include <stdlib.h>
#include <string>

namespace orrindel::testing {

// A private folder under the temporary directory, removed with everything in it.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = std::filesystem::temp_directory_path() / "orrindel-backup-XXXXXX";
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // The names in a folder, hidden ones included.
    static std::set<std::string> names(const std::filesystem::path& folder) {
        std::set<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            out.insert(entry.path().filename().string());
        return out;
    }

  private:
    std::filesystem::path path_;
};

} // namespace orrindel::testing
