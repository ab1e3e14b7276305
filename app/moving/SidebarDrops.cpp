/*
 * Turns a text dropped on the sidebar into a move, copy, tag or reorder call. The drop handlers
 * first stop while changes are paused. The two row handlers then read just the first dropped text,
 * which takeRecentDrag must accept before it is parsed. Secret ids are looked up in the host's
 * current summaries, and a project row tries the text as a project name when no secret comes out
 * of it.
 */
#include "app/moving/SidebarDrops.h"

#include "app/moving/DragPayload.h"
#include "app/moving/MovingHost.h"
#include "app/moving/MovingModel.h"

#include <algorithm>

namespace orrindel::SidebarDrops {

std::optional<std::vector<SecretSummary>> secretsInPayload(const MovingModel& moving,
                                                           const std::string& text) {
    const auto ids = DragPayload::secretIDs(text);
    // Text that holds no secret ids and ids that match nothing both give none, so callers never
    // get an empty list.
    if (!ids)
        return std::nullopt;
    std::vector<SecretSummary> found;
    const auto& all = moving.host().allSummaries();
    for (const auto& id : *ids) {
        const auto match = std::find_if(all.begin(), all.end(),
                                        [&](const SecretSummary& s) { return s.id() == id; });
        if (match != all.end())
            found.push_back(*match);
    }
    if (found.empty())
        return std::nullopt;
    return found;
}

bool onProject(MovingModel& moving, const std::vector<std::string>& dropped,
               const std::string& project, bool copy) {
    if (moving.host().changesArePaused() || dropped.empty())
        return false;
    const std::string& text = dropped.front();
    if (!moving.takeRecentDrag(text))
        return false;
    if (const auto secrets = secretsInPayload(moving, text)) {
        // Refused only when every secret is already in the project. With one from elsewhere, the
        // whole list goes on, including those already there.
        if (std::all_of(secrets->begin(), secrets->end(),
                        [&](const SecretSummary& s) { return s.project == project; }))
            return false;
        moving.requestMoveOrCopy(*secrets, project, copy, std::nullopt, std::nullopt, false);
        return true;
    }
    const auto dragged = DragPayload::project(text);
    if (!dragged)
        return false;
    const auto& projects = moving.host().projects();
    const auto from = std::find(projects.begin(), projects.end(), *dragged);
    const auto onto = std::find(projects.begin(), projects.end(), project);
    if (from == projects.end() || onto == projects.end() || from == onto)
        return false;
    const int i = static_cast<int>(from - projects.begin());
    // The target is an insertion offset that still counts the dragged row: in A, B, C, A onto C
    // gives 0 and 3, C onto A gives 2 and 0.
    int j = static_cast<int>(onto - projects.begin());
    // Dragged downwards it lands after the row, upwards before it.
    if (i < j)
        j += 1;
    moving.host().reorderProjects(i, j);
    return true;
}

bool onTag(MovingModel& moving, const std::vector<std::string>& dropped, const std::string& tag) {
    if (moving.host().changesArePaused() || dropped.empty())
        return false;
    if (!moving.takeRecentDrag(dropped.front()))
        return false;
    const auto secrets = secretsInPayload(moving, dropped.front());
    if (!secrets)
        return false;
    moving.addTag(tag, *secrets);
    return true;
}

bool betweenProjects(MovingModel& moving, const std::vector<std::string>& dropped, int offset) {
    if (moving.host().changesArePaused())
        return false;
    return moving.dropProject(dropped, offset);
}

} // namespace orrindel::SidebarDrops
