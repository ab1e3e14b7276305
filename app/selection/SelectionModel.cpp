/*
 * Keeps the sidebar selection, the selected secrets and a waiting navigation consistent with each
 * other and with the loaded library. setSidebarSelection and setSelectedProject clear the members
 * that exclude one another. After a load, keepValidAfterLoad replaces selections that no longer
 * exist and holds on to an edited secret as the library's orphaned summary. User navigation enters
 * through requestNavigation, which applies it at once or parks it while the detail pane has
 * unsaved changes.
 */
#include "app/selection/SelectionModel.h"

#include "app/loading/LibraryModel.h"
#include "app/model/ShownText.h"
#include "app/selection/SelectionHost.h"
#include "core/store/Project.h"

#include <algorithm>

namespace orrindel {

SelectionModel::SelectionModel(SelectionHost& host, LibraryModel& library, QObject* parent)
    : QObject(parent), host_(host), library_(library) {}

SelectionModel::~SelectionModel() = default;

void SelectionModel::setSelectedTag(std::optional<std::string> value) {
    assign(selectedTag_, std::move(value), &SelectionModel::selectedTagChanged);
}

void SelectionModel::setTagFilter(std::optional<std::string> value) {
    assign(tagFilter_, std::move(value), &SelectionModel::tagFilterChanged);
}

void SelectionModel::setShowsRecentlyDeleted(bool value) {
    assign(showsRecentlyDeleted_, value, &SelectionModel::showsRecentlyDeletedChanged);
}

void SelectionModel::setSelectedSecretIDs(std::set<std::string> value) {
    assign(selectedSecretIDs_, std::move(value), &SelectionModel::selectedSecretIDsChanged);
}

void SelectionModel::setProjectBeforeRecentlyDeleted(std::optional<std::string> value) {
    assign(projectBeforeRecentlyDeleted_, std::move(value),
           &SelectionModel::projectBeforeRecentlyDeletedChanged);
}

void SelectionModel::setPendingNavigation(std::optional<Navigation> value) {
    assign(pendingNavigation_, std::move(value), &SelectionModel::pendingNavigationChanged);
}

void SelectionModel::setDiscardGeneration(int value) {
    assign(discardGeneration_, value, &SelectionModel::discardGenerationChanged);
}

void SelectionModel::setWindowCloseGeneration(int value) {
    assign(windowCloseGeneration_, value, &SelectionModel::windowCloseGenerationChanged);
}

// Recently Deleted wins over a tag, and a tag over a project, because setSelectedTag and
// setShowsRecentlyDeleted leave the other members alone. With project "shared" still set,
// setSelectedTag("work") makes this return the tag.
std::optional<SidebarItem> SelectionModel::sidebarSelection() const {
    if (showsRecentlyDeleted_)
        return SidebarItem::recentlyDeleted();
    if (selectedTag_)
        return SidebarItem::tag(*selectedTag_);
    if (selectedProject_)
        return SidebarItem::project(*selectedProject_);
    return std::nullopt;
}

void SelectionModel::setSidebarSelection(std::optional<SidebarItem> item) {
    if (!item) {
        setShowsRecentlyDeleted(false);
        setSelectedTag(std::nullopt);
        setSelectedProject(std::nullopt);
        return;
    }
    switch (item->kind) {
    case SidebarItem::Kind::project:
        setShowsRecentlyDeleted(false);
        setSelectedTag(std::nullopt);
        setSelectedProject(item->name);
        break;
    case SidebarItem::Kind::tag:
        setShowsRecentlyDeleted(false);
        setSelectedProject(std::nullopt);
        setSelectedTag(item->name);
        // Needed although the project was just cleared: setSelectedProject keeps the secrets
        // during a search, and also when no project was selected, as when going from one tag to
        // another.
        setSelectedSecretIDs({});
        break;
    case SidebarItem::Kind::recentlyDeleted:
        // Remembered before it is cleared below. Coming from a tag there is no project, and the
        // one remembered earlier stays.
        if (selectedProject_)
            setProjectBeforeRecentlyDeleted(selectedProject_);
        setSelectedProject(std::nullopt);
        setSelectedTag(std::nullopt);
        setSelectedSecretIDs({});
        setShowsRecentlyDeleted(true);
        break;
    }
}

void SelectionModel::setSelectedProject(std::optional<std::string> value) {
    std::optional<std::string> previous = selectedProject_;
    assign(selectedProject_, std::move(value), &SelectionModel::selectedProjectChanged);
    if (selectedProject_) {
        setSelectedTag(std::nullopt);
        setShowsRecentlyDeleted(false);
    }
    // Choosing the project already selected stops here, so the tag filter and the selected secrets
    // survive. Going from "shared" to "work", or to no project, carries on and clears the filter.
    if (selectedProject_ == previous)
        return;
    setTagFilter(std::nullopt);
    // During a search the selected secrets stay selected when the project changes.
    if (searchText().empty())
        setSelectedSecretIDs({});
}

std::optional<SecretSummary> SelectionModel::selectedSummary() const {
    if (selectedSecretIDs_.size() != 1)
        return std::nullopt;
    const std::string& id = *selectedSecretIDs_.begin();
    // The orphaned summary is tried first, since the load that lost the secret left it out of
    // allSummaries.
    const auto& orphaned = library_.orphanedSummary();
    if (orphaned && orphaned->id() == id)
        return orphaned;
    for (const auto& summary : library_.allSummaries())
        if (summary.id() == id)
            return summary;
    return std::nullopt;
}

std::optional<SecretSummary> SelectionModel::unsavedEdit() const {
    if (!detailHasUnsavedChanges_)
        return std::nullopt;
    return selectedSummary();
}

// Falling back to the shared project can clear the selected secrets, so keepSecretsAfterLoad has
// to run after the project and tag checks to select the edited secret again.
void SelectionModel::keepValidAfterLoad(const std::optional<SecretSummary>& editing) {
    const auto& projects = library_.projects();
    const auto& summaries = library_.allSummaries();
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
        auto tags = library_.tagsInProject(*selectedProject_);
        if (std::find(tags.begin(), tags.end(), *tagFilter_) == tags.end())
            setTagFilter(std::nullopt);
    }

    keepSecretsAfterLoad(editing);
    // An edited secret is found here, in the list or as the orphan, so its flag stays. With no
    // secret or several selected, the flag falls.
    if (!selectedSummary())
        setDetailHasUnsavedChanges(false);
}

void SelectionModel::keepSecretsAfterLoad(const std::optional<SecretSummary>& editing) {
    const auto& summaries = library_.allSummaries();
    if (!editing) {
        library_.setOrphanedSummary(std::nullopt);
        std::set<std::string> existing;
        for (const auto& summary : summaries)
            if (selectedSecretIDs_.count(summary.id()))
                existing.insert(summary.id());
        // The ids in existing all come from the selection, so equal sizes mean nothing is gone.
        // {a, b, c} with b deleted gives two ids against three, and {a, c} is stored.
        if (existing.size() != selectedSecretIDs_.size())
            setSelectedSecretIDs(std::move(existing));
        return;
    }

    const std::string id = editing->id();
    setSelectedSecretIDs({id});
    const auto& orphaned = library_.orphanedSummary();
    // Already kept by an earlier load; returning here avoids repeating the alert at each load.
    if (orphaned && orphaned->id() == id)
        return;
    bool stillThere = std::any_of(summaries.begin(), summaries.end(),
                                  [&](const SecretSummary& summary) { return summary.id() == id; });
    if (stillThere)
        return;
    // Holds the summary from before the load, so that selectedSummary still finds the id that
    // allSummaries has lost.
    library_.setOrphanedSummary(editing);
    const std::string name = shownText(editing->name);
    host_.setAlert(AppAlert::make(
        name + " is gone",
        name + " was deleted or renamed on another computer. Your unsaved changes are "
               "still here: save to keep them as a new secret, or discard them."));
}

void SelectionModel::setDetailHasUnsavedChanges(bool value) {
    assign(detailHasUnsavedChanges_, value, &SelectionModel::detailHasUnsavedChangesChanged);
    if (value)
        host_.unsavedChangesBegan();
}

void SelectionModel::requestNavigation(const Navigation& destination) {
    if (!detailHasUnsavedChanges_) {
        applyNavigation(destination);
        return;
    }
    // A sidebar request is compared with the sidebar, a secrets request with the selected ids.
    // With {a} selected, a request for {a} is applied at once, while {b} waits in
    // pendingNavigation_ and replaces any navigation waiting there.
    const Navigation shown = std::holds_alternative<Navigation::Sidebar>(destination.destination)
                                 ? Navigation::sidebar(sidebarSelection())
                                 : Navigation::secrets(selectedSecretIDs_);
    if (destination == shown) {
        applyNavigation(destination);
        return;
    }
    setPendingNavigation(destination);
}

void SelectionModel::applyNavigation(const Navigation& destination) {
    if (auto sidebar = std::get_if<Navigation::Sidebar>(&destination.destination))
        setSidebarSelection(sidebar->item);
    else
        setSelectedSecretIDs(std::get<Navigation::Secrets>(destination.destination).ids);
}

void SelectionModel::discardChangesAndNavigate(const Navigation& destination) {
    setPendingNavigation(std::nullopt);
    // A counter changes at every discard, so two discards in a row both emit the signal.
    setDiscardGeneration(discardGeneration_ + 1);
    setDetailHasUnsavedChanges(false);
    library_.setOrphanedSummary(std::nullopt);
    applyNavigation(destination);
}

void SelectionModel::discardOrphanedEdit() {
    library_.setOrphanedSummary(std::nullopt);
    // Without the orphan its id may match no summary, so the selection is emptied; the sidebar
    // stays as it is.
    setSelectedSecretIDs({});
    setDetailHasUnsavedChanges(false);
    setDiscardGeneration(discardGeneration_ + 1);
}

} // namespace orrindel
