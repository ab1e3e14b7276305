#pragma once

#include <QUuid>

#include <optional>
#include <string>
#include <vector>

namespace orrindel {

// The last deletion the user can take back. A secret deletion names the Recently Deleted
// entries it made; a project deletion names its batch instead. The undo banner is hidden by
// remembering `id`, so a trimmed record that keeps its id stays hidden.
struct DeletionUndo {
    QUuid id;
    std::string message;
    std::string actionName;
    std::vector<std::string> entryIDs;
    std::optional<std::string> batch;

    friend bool operator==(const DeletionUndo&, const DeletionUndo&) = default;
};

} // namespace orrindel
