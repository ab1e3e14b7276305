#pragma once

#include "core/store/SecretSummary.h"

#include <optional>
#include <string>
#include <vector>

namespace orrindel {

class MovingModel;

// What the sidebar does with a dropped text: secrets onto a project are moved there (copied
// with the copy modifier held), onto a tag they are tagged, and a project dropped on another
// project's row takes its place. Each answers whether the drop was taken; only drags this
// application recorded are, and nothing while changes are paused.
namespace SidebarDrops {

// The current secrets a payload names, in its order; ids that match none are skipped.
std::optional<std::vector<SecretSummary>> secretsInPayload(const MovingModel& moving,
                                                           const std::string& text);

bool onProject(MovingModel& moving, const std::vector<std::string>& dropped,
               const std::string& project, bool copy);
bool onTag(MovingModel& moving, const std::vector<std::string>& dropped, const std::string& tag);
// Between project rows, at an insertion offset counted in projects.
bool betweenProjects(MovingModel& moving, const std::vector<std::string>& dropped, int offset);

} // namespace SidebarDrops

} // namespace orrindel
