#include "app/application/AppModel.h"

#include "app/deleting/DeletionModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "core/store/Ordering.h"
#include "core/store/Project.h"
#include "core/store/StringOrder.h"

#include <algorithm>

namespace orrindel {

LoadResult AppModel::reload() {
    std::optional<SecretSummary> editing;
    if (detailHasUnsavedChanges_)
        editing = selectedSummary();

    LoadResult outcome = LoadResult::complete;
    try {
        StoreContents contents = store_->contents();
        std::vector<std::string> names;
        std::map<std::string, ProjectMetadata> metadata;
        for (auto& [name, settings] : contents.projects) {
            names.push_back(name);
            metadata[name] = std::move(settings);
        }
        setProjectMetadata(metadata);

        Ordering::PositionMap positions;
        for (const auto& [name, settings] : metadata)
            if (settings.position)
                positions[name] = *settings.position;
        setProjects(Ordering::sortProjects(names, positions));

        if (contents.summariesFailure)
            std::rethrow_exception(contents.summariesFailure);
        setUnreadableItems(std::move(contents.unreadable));
        std::vector<SecretSummary> summaries;
        for (const auto& project : projects_) {
            auto& secrets = contents.summaries[project];
            summaries.insert(summaries.end(), std::make_move_iterator(secrets.begin()),
                             std::make_move_iterator(secrets.end()));
        }
        setAllSummaries(std::move(summaries));

        if (selectedProject_ &&
            std::find(projects_.begin(), projects_.end(), *selectedProject_) == projects_.end())
            setSelectedProject(std::string(Project::shared));

        if (selectedTag_) {
            bool carried = std::any_of(
                allSummaries_.begin(), allSummaries_.end(), [&](const SecretSummary& summary) {
                    auto tags = summary.tags();
                    return std::find(tags.begin(), tags.end(), *selectedTag_) != tags.end();
                });
            if (!carried)
                setSidebarSelection(SidebarItem::project(std::string(Project::shared)));
        }

        if (tagFilter_ && selectedProject_) {
            auto tags = tagsInProject(*selectedProject_);
            if (std::find(tags.begin(), tags.end(), *tagFilter_) == tags.end())
                setTagFilter(std::nullopt);
        }

        keepSelectionAfterLoad(editing);
        if (!selectedSummary())
            setDetailHasUnsavedChanges(false);
    } catch (...) {
        showError(std::current_exception());
        outcome = LoadResult::failed;
    }

    listRecentlyDeleted(outcome);
    setLastLoadResult(outcome);
    onboardingArea_->decideOnboarding(outcome == LoadResult::failed);
    return outcome;
}

void AppModel::keepSelectionAfterLoad(const std::optional<SecretSummary>& editing) {
    if (!editing) {
        setOrphanedSummary(std::nullopt);
        std::set<std::string> existing;
        for (const auto& summary : allSummaries_)
            if (selectedSecretIDs_.count(summary.id()))
                existing.insert(summary.id());
        if (existing.size() != selectedSecretIDs_.size())
            setSelectedSecretIDs(std::move(existing));
        return;
    }

    const std::string id = editing->id();
    setSelectedSecretIDs({id});
    if (orphanedSummary_ && orphanedSummary_->id() == id)
        return;
    bool stillThere = std::any_of(allSummaries_.begin(), allSummaries_.end(),
                                  [&](const SecretSummary& summary) { return summary.id() == id; });
    if (stillThere)
        return;
    setOrphanedSummary(editing);
    setAlert(AppAlert::make(
        editing->name + " is gone",
        editing->name + " was deleted or renamed on another computer. Your unsaved changes are "
                        "still here: save to keep them as a new secret, or discard them."));
}

std::set<std::string> AppModel::entriesInPlace(const std::vector<TrashEntry>& entries) const {
    std::set<std::string> found;
    for (const auto& entry : entries) {
        if (!entry.isReadable || entry.kind != TrashEntry::Kind::secret || !entry.original)
            continue;
        const auto live =
            std::find_if(allSummaries_.begin(), allSummaries_.end(), [&](const SecretSummary& s) {
                return s.project == entry.project && s.name == entry.name;
            });
        if (live == allSummaries_.end() || live->isReadOnly)
            continue;
        const auto kept = SafeStore::decodeMetadata(entry.original->generic);
        if (kept && *kept == live->metadata && safe_.isInPlace(entry))
            found.insert(entry.id);
    }
    return found;
}

void AppModel::listRecentlyDeleted(LoadResult& outcome) {
    try {
        std::vector<TrashEntry> entries = safe_.recentlyDeleted();
        deletionArea_->setTrashEntriesInPlace(entriesInPlace(entries));
        setTrashEntries(std::move(entries));
        setTrashListingProblem(std::nullopt);
    } catch (const std::exception& error) {
        bool alreadyFailing = trashListingProblem_.has_value();
        setTrashListingProblem(std::string(error.what()));
        if (!alreadyFailing && !alert_)
            setAlert(AppAlert::make("Recently Deleted couldn't be read", error.what()));
        outcome = LoadResult::failed;
    }
}

void AppModel::setAllSummaries(std::vector<SecretSummary> value) {
    assign(Field::allSummaries, allSummaries_, std::move(value));
    updateDerivedLists();
}

void AppModel::updateDerivedLists() {
    std::map<std::string, int> counts;
    std::set<std::string> shared;
    std::map<std::string, int, NameLess> tagCounts;
    for (const auto& summary : allSummaries_) {
        ++counts[summary.project];
        if (summary.project == Project::shared)
            shared.insert(summary.name);
        for (const auto& tag : summary.tags())
            ++tagCounts[tag];
    }
    std::vector<TagCount> tags;
    tags.reserve(tagCounts.size());
    for (const auto& [name, count] : tagCounts)
        tags.push_back({name, count});

    assign(Field::countsByProject, countsByProject_, std::move(counts));
    assign(Field::sharedNames, sharedNames_, std::move(shared));
    assign(Field::allTags, allTags_, std::move(tags));
}

void AppModel::setTrashEntries(std::vector<TrashEntry> value) {
    assign(Field::trashEntries, trashEntries_, std::move(value));
    deletionArea_->rebuildTrashRows();
}

std::optional<double> AppModel::nextPosition(const std::string& project) const {
    std::optional<double> largest;
    for (const auto& summary : allSummaries_) {
        if (summary.project != project || !summary.metadata.position)
            continue;
        if (!largest || *summary.metadata.position > *largest)
            largest = *summary.metadata.position;
    }
    if (!largest)
        return std::nullopt;
    return *largest + Ordering::spacing;
}

Date AppModel::latestDeletionDate(const std::vector<TrashEntry>& entries) {
    Date latest = TrashEntry::distantPast;
    for (const auto& entry : entries)
        latest = std::max(latest, entry.deletedAt);
    return latest;
}

} // namespace orrindel
