/*
 * Creates a project in the store and selects it, unless changes are paused, the detail has unsaved
 * edits or the name is reserved.
 */
#include "app/model/AppModel.h"

#include "app/model/TextTrim.h"
#include "core/store/Project.h"
#include "core/store/StoreError.h"

namespace orrindel {

bool AppModel::createProject(const std::string& name) {
    if (refuseWhilePaused())
        return false;
    if (detailHasUnsavedChanges_) {
        showUnsavedChangesAlert();
        return false;
    }
    // Trimmed before the check, so a reserved name padded with blanks is refused too.
    const std::string trimmed = trimBlanks(name);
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
    setSelectedProject(trimmed);
    noteChange();
    reload();
    // Read after the reload, so true means the new project is still selected, not merely that the
    // store accepted it.
    return selectedProject_ == trimmed;
}

} // namespace orrindel
