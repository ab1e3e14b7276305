/*
 * Composes the sentence the user reads for each way a .env write can fail. The constructor builds
 * it once from the case and two texts, whose meaning depends on the case: a file name, a path or a
 * reason.
 */
#include "core/files/EnvWriteError.h"

#include <filesystem>

namespace orrindel {
namespace {

std::string messageFor(EnvWriteError::Case c, const std::string& first, const std::string& second) {
    using C = EnvWriteError::Case;
    switch (c) {
    case C::notAnEnvName:
        return first + " isn't a .env name. Use .env, .env.something or something.env.";
    case C::folderUnavailable:
        return first + " can't be opened.";
    case C::notAFile:
        return first + " here is a link or a folder, not a file. Pick another name.";
    case C::notRegularFile:
        return first + " here is " + second + ", not a regular file. Pick another name.";
    case C::exists:
        return first + " already exists here.";
    case C::changedSincePreview:
        return first +
               " or its folder changed since the preview opened. Check it and export again.";
    case C::trashFailed:
        return "The existing file couldn't be moved to the Trash, so nothing was written. " + first;
    case C::leftoverTrashFailed:
        return "A file that an interrupted write left here (" + first +
               ") couldn't be moved to the Trash, so nothing was written. " + second;
    case C::writeFailed:
        return "The file couldn't be written. " + first;
    case C::volumeUnsupported:
        return "This drive can't save a .env safely. Choose a folder on your computer.";
    case C::commitFailedAfterTrash: {
        // Here the second text is the full path of the new file, shown as name and folder: /a/b/.x
        // becomes ".x in /a/b".
        std::filesystem::path temporary(second);
        return "The old file is in the Trash (" + first + "). The new text is in a hidden file " +
               temporary.filename().string() + " in " + temporary.parent_path().string() +
               ", but it couldn't take the old file's name. Rename it yourself.";
    }
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn about an unhandled case.
    return first;
}

} // namespace

// message_ is declared last, so it is built from the finished members; the parameters have been
// moved from by then.
EnvWriteError::EnvWriteError(Case c, std::string first, std::string second)
    : case_(c), first_(std::move(first)), second_(std::move(second)),
      message_(messageFor(case_, first_, second_)) {}

} // namespace orrindel
