/*
 * Builds the user's sentences for edits of a marked file that failed, and keeps the paths beside
 * the text for callers. Each constructor takes its path by value, makes the text from it and then
 * moves it into the member. That order holds because a base class is initialised before the
 * members.
 */
#include "core/files/MarkedBlockErrors.h"

namespace orrindel::MarkedBlock {

namespace {
// Sentences name the file by its last component and give the full path where the user has to act.
std::string nameOf(const std::filesystem::path& file) {
    return file.filename().string();
}
} // namespace

// The text promises that nothing was changed, so this may only be thrown while the file is still
// untouched.
BrokenMarkers::BrokenMarkers(std::filesystem::path f)
    : DescribedError(nameOf(f) +
                     " has Orrindel marker lines that do not pair up (a missing, repeated or "
                     "misplaced start or end line). Nothing was changed. Fix or delete the marker "
                     "lines in " +
                     f.string() + " and try again."),
      file(std::move(f)) {}

NotWritable::NotWritable(std::filesystem::path f)
    : DescribedError("Orrindel couldn't write to " + nameOf(f) +
                     " (for example, it's read-only or locked). Nothing was changed. Check the "
                     "permissions of " +
                     f.string() + " and try again."),
      file(std::move(f)) {}

DanglingSymlink::DanglingSymlink(std::filesystem::path f)
    : DescribedError(nameOf(f) +
                     " is a symbolic link to a file that does not exist. Nothing was changed. Fix "
                     "or remove the link at " +
                     f.string() + " and try again."),
      file(std::move(f)) {}

namespace {
// Without an original there is nothing to copy back, so the advice is to check or delete the file.
std::string restoreFailedText(const std::filesystem::path& f,
                              const std::optional<std::filesystem::path>& original) {
    if (!original)
        return "Orrindel couldn't empty " + nameOf(f) +
               ", the file it had just created, after a failed write. It may hold part of what "
               "Orrindel was writing. Check " +
               f.string() + ", or delete it.";
    return "Orrindel couldn't put " + nameOf(f) +
           " back the way it was. The original content is saved in File History at " +
           original->string() + ". Copy it over " + f.string() + " to restore the file.";
}
} // namespace

// Both arguments are still whole when the text is made; the moves come after it.
RestoreFailed::RestoreFailed(std::filesystem::path f, std::optional<std::filesystem::path> o)
    : DescribedError(restoreFailedText(f, o)), file(std::move(f)), original(std::move(o)) {}

} // namespace orrindel::MarkedBlock
