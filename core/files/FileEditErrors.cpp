/*
 * Builds the messages a user sees when an edit is refused, undone or left in doubt, and stores the
 * paths, entries and causes behind them as fields. Each constructor composes its text in the
 * DescribedError initializer while its parameters are still whole, then moves them into the
 * members; bases are initialized first, so this order holds. Texts with optional sentences come
 * from helper functions. Whether an original path is present decides between wording for an edited
 * file and for one just created.
 */
#include "core/files/FileEditErrors.h"

#include "core/store/ErrorMessage.h"

namespace orrindel::FileEdit {

namespace {
// The last path component only; messages that send the user to the file add the full path.
std::string nameOf(const Path& file) {
    return file.filename().string();
}
} // namespace

// An absent original means the file was created, so the sentence can name only the entry's id, not
// a path with earlier content.
std::string historySentence(const FileHistoryEntry& entry, const OptionalPath& original) {
    if (!original)
        return "File History entry " + entry.id + " records that Orrindel created it.";
    return "The content from before is saved in File History at " + original->string() + ".";
}

NotRegularFile::NotRegularFile(Path f)
    : DescribedError(nameOf(f) + " isn't a regular file, so Orrindel left it alone. Nothing was "
                                 "changed."),
      file(std::move(f)) {}

SpecialPermissions::SpecialPermissions(Path f)
    : DescribedError("Orrindel won't edit " + nameOf(f) +
                     " because it has special permission bits. Nothing was changed."),
      file(std::move(f)) {}

// The sidecar's path appears twice in the text: as the copy to compare with and as the file to
// delete.
InterruptedWrite::InterruptedWrite(Path f, Path s)
    : DescribedError("An earlier Orrindel update of " + nameOf(f) +
                     " was interrupted. The complete original is at " + s.string() +
                     ". Compare it with " + nameOf(f) + ", keep the right one, then delete " +
                     s.string() + " and try again. Nothing was changed."),
      file(std::move(f)), sidecar(std::move(s)) {}

ChangedSincePreview::ChangedSincePreview(Path f)
    : DescribedError(nameOf(f) +
                     " changed while you were reviewing it. Nothing was written. Review it again."),
      file(std::move(f)) {}

// Only the path goes into the message; the cause is kept in reason for the caller.
EmptyFileLeft::EmptyFileLeft(Path f, std::exception_ptr r)
    : DescribedError("Orrindel created " + nameOf(f) +
                     " but couldn't finish, so nothing was written into it. An empty file was "
                     "left at " +
                     f.string() + " and can be deleted."),
      file(std::move(f)), reason(std::move(r)) {}

// The text opens with the message of the error that ended the edit, then names the entry that may
// remain.
DiscardFailed::DiscardFailed(std::exception_ptr p, FileHistoryEntry e)
    : DescribedError(errorMessage(p) + " File History may list a change that did not happen (" +
                     e.id + ")."),
      primary(std::move(p)), entry(std::move(e)) {}

// The entry here is the one holding the found content, not the entry of the planned change.
ChangedAfterWriting::ChangedAfterWriting(Path f, FileHistoryEntry e)
    : DescribedError("After Orrindel wrote " + nameOf(f) +
                     ", it held something else, probably another app saving at the same moment. "
                     "Orrindel left it as it is and saved a copy in File History. Check " +
                     f.string() + "."),
      file(std::move(f)), found(std::move(e)) {}

namespace {
std::string replacedText(const Path& f, const FileHistoryEntry& e, const OptionalPath& o,
                         bool otherNames) {
    std::string text = nameOf(f) +
                       " was replaced by another file while Orrindel was writing it, so Orrindel "
                       "can't confirm the change and left everything as it is.";
    // Hard links to the written file still show the new content although the target's name now
    // leads elsewhere.
    if (otherNames)
        text += " The file has other names on disk; they now hold the change.";
    return text + " Check " + f.string() + ". " + historySentence(e, o);
}

std::string undoneText(const Path& f, const OptionalPath& o) {
    // Without an original the restored content is empty, so the message speaks of an emptied file;
    // o is dereferenced only past this return.
    if (!o)
        return "Orrindel couldn't finish writing " + nameOf(f) +
               ", so it emptied the file it had just created. An empty file was left at " +
               f.string() + " and can be deleted.";
    return "Orrindel couldn't finish writing " + nameOf(f) +
           ", so it put back the content that was there before. Check " + f.string() +
           ". The content from before is also saved in File History at " + o->string() + ".";
}

std::string mayHaveChangedText(const Path& f, const FileHistoryEntry& e, const OptionalPath& o,
                               bool foundNotSaved) {
    std::string text = "Something went wrong after Orrindel started writing " + nameOf(f) +
                       ", so it may have changed. Check " + f.string() + ". " +
                       historySentence(e, o);
    if (foundNotSaved)
        text += " Orrindel also couldn't save a copy of what the file holds now.";
    return text;
}
} // namespace

ReplacedWhileWriting::ReplacedWhileWriting(Path f, FileHistoryEntry e, OptionalPath o,
                                           bool otherNames)
    : DescribedError(replacedText(f, e, o, otherNames)), file(std::move(f)), entry(std::move(e)),
      original(std::move(o)), otherNamesHoldChange(otherNames) {}

WriteUndone::WriteUndone(Path f, FileHistoryEntry e, OptionalPath o, std::exception_ptr u)
    : DescribedError(undoneText(f, o)), file(std::move(f)), entry(std::move(e)),
      original(std::move(o)), underlying(std::move(u)) {}

// foundNotSaved names both the parameter and the member; inside the initializer's parentheses it
// means the parameter.
MayHaveChanged::MayHaveChanged(Path f, FileHistoryEntry e, OptionalPath o, bool foundNotSaved,
                               std::exception_ptr u)
    : DescribedError(mayHaveChangedText(f, e, o, foundNotSaved)), file(std::move(f)),
      entry(std::move(e)), original(std::move(o)), foundNotSaved(foundNotSaved),
      underlying(std::move(u)) {}

} // namespace orrindel::FileEdit
