/*
 * Answers the moving code by forwarding each question to the library, the selection, the editing
 * model or the application model. It keeps no copy of their state, so an answer reflects what
 * those models hold at the time of the call. Changes to stored data go through perform, which
 * applies the application's pause check and reload.
 */
#include "app/application/MovingLink.h"

#include "app/application/AppModel.h"
#include "app/editing/EditingModel.h"
#include "app/loading/LibraryModel.h"
#include "app/selection/SelectionModel.h"

namespace orrindel {

SecretStore& MovingLink::store() const {
    return app_.store();
}

const std::vector<std::string>& MovingLink::projects() const {
    return app_.library().projects();
}

const std::vector<SecretSummary>& MovingLink::allSummaries() const {
    return app_.library().allSummaries();
}

std::optional<double> MovingLink::nextPosition(const std::string& project) const {
    return app_.library().nextPosition(project);
}

const std::optional<std::string>& MovingLink::selectedProject() const {
    return app_.selection().selectedProject();
}

std::optional<SecretSummary> MovingLink::selectedSummary() const {
    return app_.selection().selectedSummary();
}

// Returned by value, so the caller's set stays the same when the selection changes during a move.
std::set<std::string> MovingLink::chosenSecretIDs() const {
    return app_.selection().selectedSecretIDs();
}

void MovingLink::chooseSecrets(std::set<std::string> ids) {
    app_.selection().setSelectedSecretIDs(std::move(ids));
}

// The project is selected before its secrets, so the ids are the last thing set and a selection
// change caused by the sidebar step can't replace them.
void MovingLink::showMovedSecrets(const std::string& project, std::set<std::string> ids) {
    app_.selection().setSidebarSelection(SidebarItem::project(project));
    app_.selection().setSelectedSecretIDs(std::move(ids));
}

std::vector<SecretSummary> MovingLink::listedSecrets() const {
    return app_.selection().visibleSummaries();
}

bool MovingLink::listTakesManualOrder() const {
    return app_.selection().canReorderSecrets();
}

void MovingLink::reorderProjects(int index, int destination) {
    app_.editingArea().moveProject(index, destination);
}

bool MovingLink::detailHasUnsavedChanges() const {
    return app_.selection().detailHasUnsavedChanges();
}

void MovingLink::showUnsavedChangesAlert(std::string message) {
    app_.showUnsavedChangesAlert(std::move(message));
}

void MovingLink::setAlert(std::optional<AppAlert> value) {
    app_.setAlert(std::move(value));
}

bool MovingLink::changesArePaused() const {
    return app_.changesArePaused();
}

bool MovingLink::refuseWhilePaused() {
    return app_.refuseWhilePaused();
}

// Reduces the outcome to one flag: false covers a refusal while paused as well as a body that
// failed.
bool MovingLink::perform(const std::function<void()>& body) {
    return app_.perform(body).done;
}

} // namespace orrindel
