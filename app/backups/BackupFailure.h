#pragma once

#include <exception>
#include <string>

namespace orrindel {

// The short text of a failed run kept in "lastBackupError": never a path, a volume name or a
// keyring status.
std::string lastErrorText(std::exception_ptr error);
// A failure that does not pass by itself: the next run would fail the same way.
bool isLastingError(std::exception_ptr error);
// A failure of the backup folder or of writing in it: another folder may not fail so.
bool isFolderError(std::exception_ptr error);

} // namespace orrindel
