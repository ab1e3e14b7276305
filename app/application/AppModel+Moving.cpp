/*
 * Supplies the selection and ordering calls used around moving secrets and projects, each passed
 * on to existing methods.
 */
#include "app/application/AppModel.h"

#include "app/editing/EditingModel.h"
#include "app/moving/MovingModel.h"

namespace orrindel {

void AppModel::chooseSecrets(std::set<std::string> ids) {
    setSelectedSecretIDs(std::move(ids));
}

void AppModel::showMovedSecrets(const std::string& project, std::set<std::string> ids) {
    // The project comes first, because switching projects can clear the selected secrets and would
    // drop the ids set here.
    setSidebarSelection(SidebarItem::project(project));
    setSelectedSecretIDs(std::move(ids));
}

std::vector<SecretSummary> AppModel::listedSecrets() const {
    return visibleSummaries();
}

bool AppModel::listTakesManualOrder() const {
    return canReorderSecrets();
}

void AppModel::reorderProjects(int index, int destination) {
    editingArea_->moveProject(index, destination);
}

} // namespace orrindel
