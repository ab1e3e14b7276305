#include "app/application/AppModel.h"

#include "app/deleting/DeletionModel.h"
#include "app/loading/LibraryModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "core/store/Project.h"

#include <algorithm>

namespace orrindel {

LoadResult AppModel::reload() {
    return library_->reload();
}

const std::vector<std::string>& AppModel::projects() const {
    return library_->projects();
}

const std::vector<SecretSummary>& AppModel::allSummaries() const {
    return library_->allSummaries();
}

const std::vector<TrashEntry>& AppModel::trashEntries() const {
    return library_->trashEntries();
}

std::optional<double> AppModel::nextPosition(const std::string& project) const {
    return library_->nextPosition(project);
}

const std::vector<std::string>& AppModel::loadedProjects() const {
    return library_->projects();
}

const std::map<std::string, int>& AppModel::loadedCounts() const {
    return library_->countsByProject();
}

std::size_t AppModel::loadedSecretTotal() const {
    return library_->allSummaries().size();
}

bool AppModel::loadedTrashIsEmpty() const {
    return library_->trashEntries().empty();
}

std::optional<LoadResult> AppModel::loadOutcome() const {
    return library_->lastLoadResult();
}

std::optional<SecretSummary> AppModel::unsavedEdit() const {
    if (!detailHasUnsavedChanges_)
        return std::nullopt;
    return selectedSummary();
}

void AppModel::keepSelectionValid(const std::optional<SecretSummary>& editing) {
    const auto& projects = library_->projects();
    const auto& summaries = library_->allSummaries();
    if (selectedProject_ &&
        std::find(projects.begin(), projects.end(), *selectedProject_) == projects.end())
        setSelectedProject(std::string(Project::shared));

    if (selectedTag_) {
        bool carried =
            std::any_of(summaries.begin(), summaries.end(), [&](const SecretSummary& summary) {
                auto tags = summary.tags();
                return std::find(tags.begin(), tags.end(), *selectedTag_) != tags.end();
            });
        if (!carried)
            setSidebarSelection(SidebarItem::project(std::string(Project::shared)));
    }

    if (tagFilter_ && selectedProject_) {
        auto tags = library_->tagsInProject(*selectedProject_);
        if (std::find(tags.begin(), tags.end(), *tagFilter_) == tags.end())
            setTagFilter(std::nullopt);
    }

    keepSelectionAfterLoad(editing);
    if (!selectedSummary())
        setDetailHasUnsavedChanges(false);
}

void AppModel::keepSelectionAfterLoad(const std::optional<SecretSummary>& editing) {
    const auto& summaries = library_->allSummaries();
    if (!editing) {
        library_->setOrphanedSummary(std::nullopt);
        std::set<std::string> existing;
        for (const auto& summary : summaries)
            if (selectedSecretIDs_.count(summary.id()))
                existing.insert(summary.id());
        if (existing.size() != selectedSecretIDs_.size())
            setSelectedSecretIDs(std::move(existing));
        return;
    }

    const std::string id = editing->id();
    setSelectedSecretIDs({id});
    const auto& orphaned = library_->orphanedSummary();
    if (orphaned && orphaned->id() == id)
        return;
    bool stillThere = std::any_of(summaries.begin(), summaries.end(),
                                  [&](const SecretSummary& summary) { return summary.id() == id; });
    if (stillThere)
        return;
    library_->setOrphanedSummary(editing);
    setAlert(AppAlert::make(
        editing->name + " is gone",
        editing->name + " was deleted or renamed on another computer. Your unsaved changes are "
                        "still here: save to keep them as a new secret, or discard them."));
}

void AppModel::trashEntriesInPlaceFound(std::set<std::string> ids) {
    deletionArea_->setTrashEntriesInPlace(std::move(ids));
}

void AppModel::trashEntriesAssigned() {
    deletionArea_->rebuildTrashRows();
}

void AppModel::loadFinished(LoadResult outcome) {
    onboardingArea_->decideOnboarding(outcome == LoadResult::failed);
}

} // namespace orrindel
