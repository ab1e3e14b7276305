/*
 * Item equality uses namesEqual for its texts; the defaulted BackupComparison equality inherits
 * that, while unrestorable ids compare bytewise.
 */
#include "core/backup/BackupComparison.h"

#include "core/store/StringOrder.h"

namespace orrindel {

bool operator==(const BackupComparison::Item& a, const BackupComparison::Item& b) {
    return namesEqual(a.id, b.id) && namesEqual(a.project, b.project) &&
           namesEqual(a.name, b.name) && a.status == b.status && a.isMarker == b.isMarker;
}

} // namespace orrindel
