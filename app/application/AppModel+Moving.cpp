#include "app/application/AppModel.h"

#include "app/editing/EditingModel.h"
#include "app/moving/MovingModel.h"
#include "app/selection/SelectionModel.h"

namespace orrindel {

std::set<std::string> AppModel::chosenSecretIDs() const {
    return selection_->selectedSecretIDs();
}

void AppModel::chooseSecrets(std::set<std::string> ids) {
    selection_->setSelectedSecretIDs(std::move(ids));
}

void AppModel::showMovedSecrets(const std::string& project, std::set<std::string> ids) {
    selection_->setSidebarSelection(SidebarItem::project(project));
    selection_->setSelectedSecretIDs(std::move(ids));
}

std::vector<SecretSummary> AppModel::listedSecrets() const {
    return selection_->visibleSummaries();
}

bool AppModel::listTakesManualOrder() const {
    return selection_->canReorderSecrets();
}

void AppModel::reorderProjects(int index, int destination) {
    editingArea_->moveProject(index, destination);
}

} // namespace orrindel
