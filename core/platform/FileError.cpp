/*
 * Composes the sentence from its three arguments and keeps path and number for callers to inspect.
 */
#include "core/platform/FileError.h"

#include <cstring>

namespace orrindel {

FileError::FileError(const std::string& action, const std::string& path, int error)
    : std::runtime_error("couldn't " + action + " " + path + " (" + std::strerror(error) + ")"),
      path_(path), error_(error) {}

} // namespace orrindel
