#pragma once

#include <string>
#include <vector>

namespace orrindel {

// What deleting a project did. Secrets that arrived or changed while it ran are kept in the
// project (and with them its settings), not reported as failures.
struct ProjectDeletion {
    // Carried by every Recently Deleted entry the deletion wrote.
    std::string batch;
    // Secrets deleted, each with its copy in Recently Deleted.
    int archived = 0;
    // Still in the project afterwards without having been copied: they arrived meanwhile.
    std::vector<std::string> keptArrived;
    // Copied but not deleted: no longer exactly as copied (changed or gone) when their turn came.
    std::vector<std::string> keptChanged;
    // The settings item was left in place.
    bool projectKept = false;

    friend bool operator==(const ProjectDeletion&, const ProjectDeletion&) = default;
};

} // namespace orrindel
