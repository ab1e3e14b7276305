#include "app/application/SidebarDrops.h"

#include "app/application/AppModel.h"
#include "app/editing/EditingModel.h"
#include "app/model/DragPayload.h"

#include <algorithm>

namespace orrindel::SidebarDrops {

std::optional<std::vector<SecretSummary>> secretsInPayload(const AppModel& model,
                                                           const std::string& text) {
    const auto ids = DragPayload::secretIDs(text);
    if (!ids)
        return std::nullopt;
    std::vector<SecretSummary> found;
    const auto& all = model.allSummaries();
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

bool onProject(AppModel& model, const std::vector<std::string>& dropped, const std::string& project,
               bool copy) {
    if (model.changesArePaused() || dropped.empty())
        return false;
    const std::string& text = dropped.front();
    if (!model.takeRecentDrag(text))
        return false;
    if (const auto secrets = secretsInPayload(model, text)) {
        if (std::all_of(secrets->begin(), secrets->end(),
                        [&](const SecretSummary& s) { return s.project == project; }))
            return false;
        model.requestMoveOrCopy(*secrets, project, copy, std::nullopt, std::nullopt, false);
        return true;
    }
    const auto dragged = DragPayload::project(text);
    if (!dragged)
        return false;
    const auto& projects = model.projects();
    const auto from = std::find(projects.begin(), projects.end(), *dragged);
    const auto onto = std::find(projects.begin(), projects.end(), project);
    if (from == projects.end() || onto == projects.end() || from == onto)
        return false;
    const int i = static_cast<int>(from - projects.begin());
    int j = static_cast<int>(onto - projects.begin());
    // Dragged downwards it lands after the row, upwards before it.
    if (i < j)
        j += 1;
    model.editingArea().moveProject(i, j);
    return true;
}

bool onTag(AppModel& model, const std::vector<std::string>& dropped, const std::string& tag) {
    if (model.changesArePaused() || dropped.empty())
        return false;
    if (!model.takeRecentDrag(dropped.front()))
        return false;
    const auto secrets = secretsInPayload(model, dropped.front());
    if (!secrets)
        return false;
    model.addTag(tag, *secrets);
    return true;
}

bool betweenProjects(AppModel& model, const std::vector<std::string>& dropped, int offset) {
    if (model.changesArePaused())
        return false;
    return model.dropProject(dropped, offset);
}

} // namespace orrindel::SidebarDrops
