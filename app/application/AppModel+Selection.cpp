/*
 * Keeps the sidebar choice consistent: a project, a tag or Recently Deleted, with the selected
 * secrets and the search following along. The setters call one another, so choosing a project
 * clears the other two, and clearing a search may choose a project again. Since those calls have
 * side effects on the selected secrets, the order of steps matters in several places.
 */
#include "app/application/AppModel.h"

#include "app/deleting/DeletionModel.h"
#include "app/loading/LibraryModel.h"
#include "app/model/TextTrim.h"
#include "core/store/Project.h"

#include <algorithm>

namespace orrindel {

std::optional<SidebarItem> AppModel::sidebarSelection() const {
    // If more than one is set, Recently Deleted wins, then the tag, then the project.
    if (showsRecentlyDeleted_)
        return SidebarItem::recentlyDeleted();
    if (selectedTag_)
        return SidebarItem::tag(*selectedTag_);
    if (selectedProject_)
        return SidebarItem::project(*selectedProject_);
    return std::nullopt;
}

void AppModel::setSidebarSelection(std::optional<SidebarItem> item) {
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
        // Needed explicitly: clearing the project empties the selection only if a project was set
        // and no search is active, so going from one tag to another would otherwise keep the old
        // secrets.
        setSelectedSecretIDs({});
        break;
    case SidebarItem::Kind::recentlyDeleted:
        // Has to be remembered before the next call clears it. With no project selected, the one
        // remembered earlier is kept.
        if (selectedProject_)
            setProjectBeforeRecentlyDeleted(selectedProject_);
        setSelectedProject(std::nullopt);
        setSelectedTag(std::nullopt);
        setSelectedSecretIDs({});
        setShowsRecentlyDeleted(true);
        break;
    }
}

void AppModel::setSelectedProject(std::optional<std::string> value) {
    std::optional<std::string> previous = selectedProject_;
    assign(Field::selectedProject, selectedProject_, std::move(value));
    if (selectedProject_) {
        setSelectedTag(std::nullopt);
        setShowsRecentlyDeleted(false);
    }
    // Choosing the same project again still leaves the tag and Recently Deleted above, but keeps
    // the tag filter and the selected secrets.
    if (selectedProject_ == previous)
        return;
    setTagFilter(std::nullopt);
    // During a search the selected secrets stay selected when the project changes.
    if (searchText().empty())
        setSelectedSecretIDs({});
}

void AppModel::setSearch(std::string value) {
    std::string previous = search_;
    assign(Field::search, search_, std::move(value));
    const bool empty = searchText().empty();
    if (showsRecentlyDeleted_) {
        // Typing a search leaves Recently Deleted for the results across projects.
        if (search_ != previous && !empty)
            setShowsRecentlyDeleted(false);
        return;
    }
    // Without a search, project or tag the list would have no source, so a project is chosen.
    if (empty && !selectedProject_ && !selectedTag_)
        returnToProjectAfterSearch();
}

void AppModel::returnToProjectAfterSearch() {
    // Copied because setSelectedProject clears the selected secrets once the search is empty; they
    // are put back at the end.
    std::set<std::string> kept = selectedSecretIDs_;
    std::string project(Project::shared);
    const auto& summaries = library_->allSummaries();
    const auto& projects = library_->projects();
    auto selected = std::find_if(summaries.begin(), summaries.end(),
                                 [&](const SecretSummary& s) { return kept.count(s.id()) > 0; });
    // A selected secret decides first, so one in "web" leads to "web". Next comes the remembered
    // project, if it still exists, and otherwise the shared one.
    if (selected != summaries.end())
        project = selected->project;
    else if (projectBeforeRecentlyDeleted_ &&
             std::find(projects.begin(), projects.end(), *projectBeforeRecentlyDeleted_) !=
                 projects.end())
        project = *projectBeforeRecentlyDeleted_;
    setSelectedProject(project);
    setSelectedSecretIDs(std::move(kept));
}

std::optional<SecretSummary> AppModel::selectedSummary() const {
    if (selectedSecretIDs_.size() != 1)
        return std::nullopt;
    const std::string& id = *selectedSecretIDs_.begin();
    const auto& orphaned = library_->orphanedSummary();
    // The orphaned summary is checked before the full list, so it wins if both hold the same id.
    if (orphaned && orphaned->id() == id)
        return orphaned;
    for (const auto& summary : library_->allSummaries())
        if (summary.id() == id)
            return summary;
    return std::nullopt;
}

void AppModel::setDetailHasUnsavedChanges(bool value) {
    assign(Field::detailHasUnsavedChanges, detailHasUnsavedChanges_, value);
    // A pending delete confirmation does not survive the start of an edit.
    if (value && deletionArea_->pendingDelete())
        deletionArea_->setPendingDelete(std::nullopt);
}

} // namespace orrindel
