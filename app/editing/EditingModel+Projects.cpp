/*
 * Creates, renames, orders and sorts projects through the host's store. Each operation first stops
 * while changes are paused, and creating or renaming also stops while the editor holds unsaved
 * changes. Renaming, moving and sorting run inside the host's `perform`, which handles failures
 * and the reload; creating does those steps itself because its outcome depends on the selection
 * after the reload.
 */
#include "app/editing/EditingModel.h"

#include "app/editing/EditingHost.h"
#include "app/model/TextTrim.h"
#include "core/store/Ordering.h"
#include "core/store/Project.h"
#include "core/store/SecretStore.h"
#include "core/store/StoreError.h"

#include <algorithm>

namespace orrindel {

OperationOutcome EditingModel::createProject(const std::string& name) {
    if (auto refused = host_.refusalWhilePaused())
        return *refused;
    if (host_.detailHasUnsavedChanges()) {
        host_.showUnsavedChangesAlert("Save or revert your changes first.");
        return OperationOutcome::stopped(host_.alert());
    }
    const std::string trimmed = trimBlanks(name);
    if (Project::reservedNewNames().count(trimmed)) {
        host_.showError(std::make_exception_ptr(StoreError::invalidName(trimmed)));
        return OperationOutcome::stopped(host_.alert());
    }
    if (auto refused = host_.refusalWhilePaused())
        return *refused;
    try {
        host_.store().createProject(trimmed);
    } catch (...) {
        // The outcome is taken before the reload, so it carries the alert as it stands right after
        // this failure. The change is noted and the store read again even here, because a call
        // that threw may still have changed something.
        host_.showError(std::current_exception());
        const OperationOutcome failed = OperationOutcome::stopped(host_.alert());
        host_.noteChange();
        host_.reload();
        return failed;
    }
    host_.setSelectedProject(trimmed);
    host_.noteChange();
    host_.reload();
    // The reload can change the selection, so success is reported only if the new project is still
    // the selected one.
    if (host_.selectedProject() != trimmed)
        return OperationOutcome::stopped(std::nullopt);
    return OperationOutcome::success();
}

void EditingModel::renameProject(const std::string& current, const std::string& newName) {
    if (host_.refuseWhilePaused())
        return;
    if (host_.detailHasUnsavedChanges()) {
        host_.showUnsavedChangesAlert("Save or revert your changes first.");
        return;
    }
    const std::string trimmed = trimBlanks(newName);
    if (Project::reservedNewNames().count(trimmed)) {
        host_.showError(std::make_exception_ptr(StoreError::invalidName(newName)));
        return;
    }
    host_.perform([&] {
        host_.store().renameProject(current, trimmed);
        // Runs after the store's rename, so a rename that throws leaves the selection on the old
        // name.
        if (host_.selectedProject() == current)
            host_.setSelectedProject(trimmed);
    });
}

void EditingModel::moveProject(int index, int destination) {
    if (host_.refuseWhilePaused())
        return;
    // "shared" stays first.
    if (index <= 0)
        return;
    const auto& projects = host_.projects();
    // The first project is left out of the list, so both offsets shift down by one: moving index 3
    // to destination 1 asks for 2 to 0. Destination 0 is clamped to the same 0, which keeps
    // anything from landing before "shared".
    const std::vector<std::string> names(projects.begin() + 1, projects.end());
    const auto& metadataOf = host_.projectMetadata();
    Ordering::PositionMap positions;
    for (const auto& name : names) {
        auto found = metadataOf.find(name);
        if (found != metadataOf.end() && found->second.position)
            positions[name] = *found->second.position;
    }
    const auto to = static_cast<std::size_t>(std::max(destination - 1, 0));
    const Ordering::PositionMap moved =
        Ordering::moveManually(names, positions, static_cast<std::size_t>(index - 1), to);
    host_.perform([&] {
        for (const auto& [project, position] : moved) {
            // The metadata is built anew for the write, so the project's known sort has to be
            // carried over or it would be passed on empty.
            ProjectMetadata metadata{.position = position};
            if (auto found = metadataOf.find(project); found != metadataOf.end())
                metadata.sort = found->second.sort;
            host_.store().setProjectMetadata(metadata, project);
        }
    });
}

void EditingModel::setSort(const SecretSort& sort, const std::string& project) {
    if (host_.refuseWhilePaused())
        return;
    host_.perform([&] {
        ProjectMetadata metadata{.sort = sort};
        const auto& metadataOf = host_.projectMetadata();
        // Carries the manual position over, the counterpart of what `moveProject` does with the
        // sort.
        if (auto found = metadataOf.find(project); found != metadataOf.end())
            metadata.position = found->second.position;
        host_.store().setProjectMetadata(metadata, project);
    });
}

} // namespace orrindel
