/*
 * Builds the sentences shown after secrets were imported or exported, choosing "it" for a count of
 * exactly one and "them" otherwise, so a count of zero reads as a plural.
 */
#include "app/transfer/TransferTexts.h"

namespace orrindel::TransferTexts {

std::string importedFileStillHolds(const std::string& path, std::size_t count) {
    return path + (count == 1 ? " still holds it" : " still holds them") +
           " in plain text. Delete it when your commands use kelto.";
}

std::string exportedFileHolds(const std::string& path, std::size_t count) {
    return path + (count == 1 ? " holds it" : " holds them") +
           " in plain text. Delete it when you no longer need it.";
}

std::string checkAfterImportNote(std::size_t count) {
    // Pronoun and verb both change with the number, so each case has its whole sentence.
    if (count == 1)
        return "This was imported exactly as written, but a shell would have expanded or "
               "unescaped it.";
    return "These were imported exactly as written, but a shell would have expanded or unescaped "
           "them.";
}

} // namespace orrindel::TransferTexts
