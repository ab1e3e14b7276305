#pragma once

#include "core/store/TrashEntry.h"

#include <QUuid>

#include <optional>
#include <string>

namespace orrindel {

// An entry whose restore waits for the user: its name is taken again (a suggested free name),
// or its project's settings differ now (a message, no suggestion).
struct RestoreConflict {
    QUuid id;
    TrashEntry entry;
    std::string suggestedName;
    std::optional<std::string> message;

    friend bool operator==(const RestoreConflict&, const RestoreConflict&) = default;
};

// The answers of the conflict dialog.
enum class RestoreConflictAnswer {
    // Restore under the suggested name.
    renamed,
    // Restore over the current value or settings, keeping those in Recently Deleted.
    replacing,
};

} // namespace orrindel
