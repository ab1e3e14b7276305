#pragma once

#include <stdexcept>
#include <string>

namespace orrindel {

// A failed file operation; its message names the path and the system's reason.
class FileError : public std::runtime_error {
  public:
    FileError(const std::string& action, const std::string& path, int error);
    const std::string& path() const { return path_; }
    int error() const { return error_; }

  private:
    std::string path_;
    int error_;
};

} // namespace orrindel
