/*
 * Words the note over the items a restore skipped: singular for one, plural for zero or more than
 * one.
 */
#include "app/backups/RestoreTexts.h"

namespace orrindel {

QString restoreSkippedNote(std::size_t count) {
    if (count == 1)
        return QStringLiteral(
            "This exists here now, added on another computer or since you opened this backup.");
    return QStringLiteral(
        "These exist here now, added on another computer or since you opened this backup.");
}

} // namespace orrindel
