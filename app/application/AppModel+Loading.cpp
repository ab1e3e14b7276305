/*
 * Forwards loading, library and selection calls to the two models that hold that state, so callers
 * can work with the application model alone. Reads of lists come from the library model, and reads
 * and writes of the current choice go to the selection model. The one step with logic of its own
 * links editing to deletion.
 */
#include "app/application/AppModel.h"

#include "app/deleting/DeletionModel.h"
#include "app/loading/LibraryModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"

namespace orrindel {

LoadResult AppModel::reload() {
    return library_->reload();
}

// This and the other reference getters pass on the library's reference without copying, so a
// caller that needs a fixed snapshot must copy the result.
const std::vector<std::string>& AppModel::projects() const {
    return library_->projects();
}

const std::vector<SecretSummary>& AppModel::allSummaries() const {
    return library_->allSummaries();
}

const std::vector<TrashEntry>& AppModel::trashEntries() const {
    return library_->trashEntries();
}

const std::map<std::string, ProjectMetadata>& AppModel::projectMetadata() const {
    return library_->projectMetadata();
}

const std::optional<SecretSummary>& AppModel::orphanedSummary() const {
    return library_->orphanedSummary();
}

void AppModel::setOrphanedSummary(std::optional<SecretSummary> value) {
    library_->setOrphanedSummary(std::move(value));
}

std::optional<double> AppModel::nextPosition(const std::string& project) const {
    return library_->nextPosition(project);
}

const std::optional<std::string>& AppModel::selectedProject() const {
    return selection_->selectedProject();
}

void AppModel::setSelectedProject(std::optional<std::string> value) {
    selection_->setSelectedProject(std::move(value));
}

void AppModel::setSelectedSecretIDs(std::set<std::string> value) {
    selection_->setSelectedSecretIDs(std::move(value));
}

std::optional<SecretSummary> AppModel::selectedSummary() const {
    return selection_->selectedSummary();
}

bool AppModel::detailHasUnsavedChanges() const {
    return selection_->detailHasUnsavedChanges();
}

void AppModel::unsavedChangesBegan() {
    // A pending delete confirmation does not survive the start of an edit.
    if (deletionArea_->pendingDelete())
        deletionArea_->setPendingDelete(std::nullopt);
}

} // namespace orrindel
