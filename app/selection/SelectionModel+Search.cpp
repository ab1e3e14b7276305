/*
 * Works out which secrets the list shows and keeps the selection in step with it. A search comes
 * first, then a selected tag, both across all projects, and only then the selected project.
 * visibleSummaries() makes that choice anew on each call, and the multiple selection is read and
 * trimmed through it. Ending a search with nothing else selected brings back a project, as the
 * list would otherwise be empty.
 */
#include "app/selection/SelectionModel.h"

#include "app/loading/LibraryModel.h"
#include "app/model/TextTrim.h"
#include "app/selection/SelectionHost.h"
#include "core/store/Ordering.h"
#include "core/store/Project.h"
#include "core/store/StringOrder.h"

#include <QString>

#include <algorithm>
#include <unordered_map>

namespace orrindel {
namespace {

// Tags are compared whole and with their case, unlike in a search.
bool carries(const SecretSummary& summary, const std::string& tag) {
    if (!summary.metadata.tags)
        return false;
    const auto& tags = *summary.metadata.tags;
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Case-insensitive containment; accents and other marks still count.
bool contains(const std::string& text, const QString& query) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .contains(query, Qt::CaseInsensitive);
}

// The query is looked for as one piece, not word by word, in the name, the note and each tag; the
// project's name is not searched. An empty query would match everything, so the caller rules it
// out first.
bool matches(const SecretSummary& summary, const QString& query) {
    if (contains(summary.name, query))
        return true;
    if (summary.metadata.note && contains(*summary.metadata.note, query))
        return true;
    if (summary.metadata.tags)
        for (const auto& tag : *summary.metadata.tags)
            if (contains(tag, query))
                return true;
    return false;
}

// Project by project in sidebar order, then by name as plain text; ties keep their order.
void sortAcrossProjects(std::vector<SecretSummary>& summaries,
                        const std::vector<std::string>& projects) {
    // With the projects shared and web, the ranks are 0 and 1, and a secret of a project not in
    // the list gets 2 and comes last. Several such projects share that rank, so their secrets are
    // mixed by name.
    std::unordered_map<std::string, std::size_t> rank;
    for (std::size_t i = 0; i < projects.size(); ++i)
        rank.emplace(projects[i], i);
    auto rankOf = [&](const SecretSummary& s) {
        auto found = rank.find(s.project);
        return found == rank.end() ? projects.size() : found->second;
    };
    std::stable_sort(summaries.begin(), summaries.end(),
                     [&](const SecretSummary& a, const SecretSummary& b) {
                         auto ra = rankOf(a), rb = rankOf(b);
                         if (ra != rb)
                             return ra < rb;
                         return nameLess(a.name, b.name);
                     });
}

} // namespace

void SelectionModel::setSearch(std::string value) {
    // The old text is kept to tell a real change from setting the same search again, which must
    // not close Recently Deleted.
    std::string previous = search_;
    assign(search_, std::move(value), &SelectionModel::searchChanged);
    const bool empty = searchText().empty();
    if (showsRecentlyDeleted_) {
        // Typing a search leaves Recently Deleted for the results across projects.
        if (search_ != previous && !empty)
            setShowsRecentlyDeleted(false);
        return;
    }
    // With a project or tag still selected the list has something to show, so nothing needs
    // restoring.
    if (empty && !selectedProject_ && !selectedTag_)
        returnToProjectAfterSearch();
}

// Picks the project of the first selected secret in library order, then the one shown before
// Recently Deleted if it still exists, and otherwise shared. The selected IDs are copied first and
// set again last, so they survive whatever the change of project does to them.
void SelectionModel::returnToProjectAfterSearch() {
    std::set<std::string> kept = selectedSecretIDs_;
    std::string project(Project::shared);
    const auto& summaries = library_.allSummaries();
    const auto& projects = library_.projects();
    auto selected = std::find_if(summaries.begin(), summaries.end(),
                                 [&](const SecretSummary& s) { return kept.count(s.id()) > 0; });
    if (selected != summaries.end())
        project = selected->project;
    else if (projectBeforeRecentlyDeleted_ &&
             std::find(projects.begin(), projects.end(), *projectBeforeRecentlyDeleted_) !=
                 projects.end())
        project = *projectBeforeRecentlyDeleted_;
    setSelectedProject(project);
    setSelectedSecretIDs(std::move(kept));
}

std::string SelectionModel::searchText() const {
    return trimBlanks(search_);
}

// The tag filter within a project is not counted here, so canReorderSecrets() checks it
// separately.
bool SelectionModel::isFiltering() const {
    return !searchText().empty() || selectedTag_.has_value();
}

std::vector<SecretSummary> SelectionModel::visibleSummaries() const {
    std::vector<SecretSummary> visible;
    const std::string query = searchText();
    if (!query.empty()) {
        const QString q = QString::fromStdString(query);
        for (const auto& summary : library_.allSummaries())
            if (matches(summary, q))
                visible.push_back(summary);
        sortAcrossProjects(visible, library_.projects());
        return visible;
    }
    if (selectedTag_) {
        for (const auto& summary : library_.allSummaries())
            if (carries(summary, *selectedTag_))
                visible.push_back(summary);
        sortAcrossProjects(visible, library_.projects());
        return visible;
    }
    if (!selectedProject_)
        return visible;
    // The tag filter narrows the selected project only; the search and tag results above ignore
    // it.
    for (const auto& summary : library_.allSummaries())
        if (summary.project == *selectedProject_ && (!tagFilter_ || carries(summary, *tagFilter_)))
            visible.push_back(summary);
    return Ordering::sortSummaries(std::move(visible), library_.sortOf(*selectedProject_));
}

// Manual order belongs to one whole project, so moving is allowed only when the list shows all of
// it, in that order, and changes are not paused.
bool SelectionModel::canReorderSecrets() const {
    return !host_.changesArePaused() && !isFiltering() && !tagFilter_ && selectedProject_ &&
           library_.sortOf(*selectedProject_).key == SecretSort::Key::manual;
}

std::vector<SecretSummary> SelectionModel::selectedSummaries() const {
    std::vector<SecretSummary> selected;
    // The list is a fresh copy, so its elements can be moved out without touching the library. The
    // result is in display order and leaves out selected secrets that are not visible.
    for (auto& summary : visibleSummaries())
        if (selectedSecretIDs_.count(summary.id()))
            selected.push_back(std::move(summary));
    return selected;
}

void SelectionModel::trimSelectionToVisible() {
    // A single selected secret stays selected even when it is hidden. Of three selected with one
    // visible, that one remains; of two with none visible, the selection becomes empty.
    if (selectedSecretIDs_.size() < 2)
        return;
    std::set<std::string> visibleIDs;
    for (const auto& summary : visibleSummaries())
        if (selectedSecretIDs_.count(summary.id()))
            visibleIDs.insert(summary.id());
    setSelectedSecretIDs(std::move(visibleIDs));
}

} // namespace orrindel
