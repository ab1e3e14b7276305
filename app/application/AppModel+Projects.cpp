/*
 * Creates, renames, reorders and sorts projects in the store. Each method first refuses while
 * changes are paused, and creating or renaming also refuses while the detail view has unsaved
 * edits. Most writes then go through perform, which turns errors into alerts and reloads; creation
 * does those steps itself because it sets the selection between the write and the reload.
 */
#include "app/application/AppModel.h"

#include "app/loading/LibraryModel.h"
#include "app/model/TextTrim.h"
#include "app/selection/SelectionModel.h"
#include "core/store/Ordering.h"
#include "core/store/Project.h"
#include "core/store/StoreError.h"

#include <algorithm>

namespace orrindel {

bool AppModel::createProject(const std::string& name) {
    if (refuseWhilePaused())
        return false;
    if (selection_->detailHasUnsavedChanges()) {
        showUnsavedChangesAlert();
        return false;
    }
    const std::string trimmed = trimBlanks(name);
    // Tested after trimming, so blanks around a reserved name don't get it accepted.
    if (Project::reservedNewNames().count(trimmed)) {
        showError(StoreError::invalidName(trimmed));
        return false;
    }
    if (refuseWhilePaused())
        return false;
    try {
        store_->createProject(trimmed);
    } catch (...) {
        showError(std::current_exception());
        noteChange();
        reload();
        return false;
    }
    selection_->setSelectedProject(trimmed);
    noteChange();
    reload();
    // The reload can change the selection, so success means that the new project is still selected
    // afterwards.
    return selection_->selectedProject() == trimmed;
}

void AppModel::renameProject(const std::string& current, const std::string& newName) {
    if (refuseWhilePaused())
        return;
    if (selection_->detailHasUnsavedChanges()) {
        showUnsavedChangesAlert();
        return;
    }
    const std::string trimmed = trimBlanks(newName);
    if (Project::reservedNewNames().count(trimmed)) {
        showError(StoreError::invalidName(newName));
        return;
    }
    perform([&] {
        store_->renameProject(current, trimmed);
        // Runs only if the rename didn't throw, and before perform reloads, so the selection
        // already carries the new name by then.
        if (selection_->selectedProject() == current)
            selection_->setSelectedProject(trimmed);
    });
}

void AppModel::moveProject(int index, int destination) {
    if (refuseWhilePaused())
        return;
    // "shared" stays first.
    if (index <= 0)
        return;
    const auto& projects = library_->projects();
    const auto& settings = library_->projectMetadata();
    // Leaves out the fixed first project, which shifts every index down by one. The project list
    // must not be empty here.
    const std::vector<std::string> names(projects.begin() + 1, projects.end());
    Ordering::PositionMap positions;
    for (const auto& name : names) {
        auto found = settings.find(name);
        if (found != settings.end() && found->second.position)
            positions[name] = *found->second.position;
    }
    // Example: index 3 and destination 1 become 2 and 0 in the shortened list. Destination 0 would
    // give -1 and is raised to 0, so nothing lands ahead of "shared".
    const auto to = static_cast<std::size_t>(std::max(destination - 1, 0));
    const Ordering::PositionMap moved =
        Ordering::moveManually(names, positions, static_cast<std::size_t>(index - 1), to);
    perform([&] {
        for (const auto& [project, position] : moved) {
            ProjectMetadata metadata{.position = position};
            // The metadata is built afresh with only a position, so the stored sort has to be
            // copied in or it would be written as unset.
            if (auto found = settings.find(project); found != settings.end())
                metadata.sort = found->second.sort;
            store_->setProjectMetadata(metadata, project);
        }
    });
}

void AppModel::setSort(const SecretSort& sort, const std::string& project) {
    if (refuseWhilePaused())
        return;
    perform([&] {
        ProjectMetadata metadata{.sort = sort};
        const auto& settings = library_->projectMetadata();
        // The mirror case: the position is carried over so that a new sort doesn't lose the manual
        // order.
        if (auto found = settings.find(project); found != settings.end())
            metadata.position = found->second.position;
        store_->setProjectMetadata(metadata, project);
    });
}

} // namespace orrindel
