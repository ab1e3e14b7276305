/*
 * Reads the store into members that the windows watch, and tells the host how it went. reload()
 * keeps a fixed order: ask for the unsaved edit, set the projects, then the summaries and the
 * lists counted from them, let the host mend its selection, and list the trash last. The store and
 * the trash can fail separately, and either failure makes the result failed. The setters go
 * through assign(), which ties each member to its change signal.
 */
#include "app/loading/LibraryModel.h"

#include "app/loading/LibraryHost.h"
#include "app/model/ShownText.h"
#include "core/store/Ordering.h"
#include "core/store/Project.h"
#include "core/store/SafeStore.h"
#include "core/store/StringOrder.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace orrindel {

LibraryModel::LibraryModel(LibraryHost& host, SecretStore& store, const SafeStore& safe,
                           QObject* parent)
    : QObject(parent), host_(host), store_(store), safe_(safe) {}

LibraryModel::~LibraryModel() = default;

LoadResult LibraryModel::reload() {
    // Asked first, because the assignments below replace the summaries that the edit was made
    // from.
    const std::optional<SecretSummary> editing = host_.unsavedEdit();

    LoadResult outcome = LoadResult::complete;
    try {
        StoreContents contents = store_.contents();
        std::vector<std::string> names;
        std::map<std::string, ProjectMetadata> metadata;
        for (auto& [name, settings] : contents.projects) {
            names.push_back(name);
            metadata[name] = std::move(settings);
        }
        // Passed as a copy: the positions are still read from metadata below, and the settings
        // were already moved out of contents.
        setProjectMetadata(metadata);

        Ordering::PositionMap positions;
        for (const auto& [name, settings] : metadata)
            if (settings.position)
                positions[name] = *settings.position;
        setProjects(Ordering::sortProjects(names, positions));

        // The projects are kept even when the secrets couldn't be read. Rethrowing skips the rest,
        // so the earlier summaries and unreadable items stay, and the catch block reports the
        // error.
        if (contents.summariesFailure)
            std::rethrow_exception(contents.summariesFailure);
        setUnreadableItems(std::move(contents.unreadable));
        std::vector<SecretSummary> summaries;
        // Follows the sorted projects: with two secrets in shared and one in web, the list holds
        // shared's two and then web's. Secrets filed under a project that isn't in projects_ are
        // left out.
        for (const auto& project : projects_) {
            auto& secrets = contents.summaries[project];
            summaries.insert(summaries.end(), std::make_move_iterator(secrets.begin()),
                             std::make_move_iterator(secrets.end()));
        }
        setAllSummaries(std::move(summaries));
        // Reached only after both projects and summaries were read, so a load that fails halfway
        // takes no alert down.
        withdrawFailureAlert();

        host_.keepSelectionValid(editing);
    } catch (...) {
        host_.showError(std::current_exception());
        outcome = LoadResult::failed;
        failureAlert_ = host_.alert() ? std::optional(host_.alert()->id) : std::nullopt;
    }

    // Runs after a failed read too, and can turn a complete outcome into a failed one, so the
    // outcome is recorded and handed to the host only afterwards.
    listRecentlyDeleted(outcome);
    setLastLoadResult(outcome);
    host_.loadFinished(outcome);
    return outcome;
}

void LibraryModel::withdrawFailureAlert() {
    // The ids are compared because another alert may have replaced the remembered one since; that
    // one stays up.
    if (failureAlert_ && host_.alert() && host_.alert()->id == *failureAlert_)
        host_.setAlert(std::nullopt);
    failureAlert_.reset();
}

std::set<std::string> LibraryModel::entriesInPlace(const std::vector<TrashEntry>& entries) const {
    // The first summary of each secret, by project and name: one pass, not one per entry.
    std::map<std::pair<std::string_view, std::string_view>, const SecretSummary*> live;
    // The keys are views into the strings of allSummaries_, which must not change while this map
    // is in use. When a project and name repeat, emplace keeps the earlier entry.
    for (const auto& summary : allSummaries_)
        live.emplace(std::pair<std::string_view, std::string_view>(summary.project, summary.name),
                     &summary);
    std::set<std::string> found;
    for (const auto& entry : entries) {
        if (!entry.isReadable || entry.kind != TrashEntry::Kind::secret || !entry.original)
            continue;
        const auto summary = live.find({entry.project, entry.name});
        if (summary == live.end() || summary->second->isReadOnly)
            continue;
        const auto kept = SafeStore::decodeMetadata(entry.original->generic);
        if (kept && *kept == summary->second->metadata && safe_.isInPlace(entry))
            found.insert(entry.id);
    }
    return found;
}

void LibraryModel::listRecentlyDeleted(LoadResult& outcome) {
    try {
        std::vector<TrashEntry> entries = safe_.recentlyDeleted();
        // Compares with the summaries just loaded, or with the earlier ones if that read failed.
        // It has to come before entries is moved from on the next line.
        host_.trashEntriesInPlaceFound(entriesInPlace(entries));
        setTrashEntries(std::move(entries));
        setTrashListingProblem(std::nullopt);
    } catch (const std::exception& error) {
        // Read before the new problem is stored, so a failure that repeats with each load doesn't
        // raise its alert again. An alert already up, such as one from a failed store read, isn't
        // replaced.
        bool alreadyFailing = trashListingProblem_.has_value();
        setTrashListingProblem(shownErrorMessage(error));
        if (!alreadyFailing && !host_.alert())
            host_.setAlert(
                AppAlert::make("Recently Deleted couldn't be read", shownErrorMessage(error)));
        outcome = LoadResult::failed;
    }
}

void LibraryModel::setProjects(std::vector<std::string> value) {
    assign(projects_, std::move(value), &LibraryModel::projectsChanged);
}

void LibraryModel::setAllSummaries(std::vector<SecretSummary> value) {
    // This signal goes out before the derived lists are made again, so a directly connected
    // listener still reads the old counts, shared names and tags.
    assign(allSummaries_, std::move(value), &LibraryModel::allSummariesChanged);
    updateDerivedLists();
}

// Counts everything in one pass into local containers and assigns them at the end. Two secrets in
// web and one in shared give web 2 and shared 1; a project without secrets has no entry, not a 0.
// Tags that NameLess ranks as equal are counted together under the spelling met first.
void LibraryModel::updateDerivedLists() {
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

    assign(countsByProject_, std::move(counts), &LibraryModel::countsByProjectChanged);
    assign(sharedNames_, std::move(shared), &LibraryModel::sharedNamesChanged);
    assign(allTags_, std::move(tags), &LibraryModel::allTagsChanged);
}

void LibraryModel::setProjectMetadata(std::map<std::string, ProjectMetadata> value) {
    assign(projectMetadata_, std::move(value), &LibraryModel::projectMetadataChanged);
}

void LibraryModel::setTrashEntries(std::vector<TrashEntry> value) {
    assign(trashEntries_, std::move(value), &LibraryModel::trashEntriesChanged);
    host_.trashEntriesAssigned();
}

void LibraryModel::setUnreadableItems(std::vector<UnreadableItem> value) {
    assign(unreadableItems_, std::move(value), &LibraryModel::unreadableItemsChanged);
}

void LibraryModel::setTrashListingProblem(std::optional<std::string> value) {
    assign(trashListingProblem_, std::move(value), &LibraryModel::trashListingProblemChanged);
}

void LibraryModel::setLastLoadResult(std::optional<LoadResult> value) {
    assign(lastLoadResult_, value, &LibraryModel::lastLoadResultChanged);
}

void LibraryModel::setOrphanedSummary(std::optional<SecretSummary> value) {
    assign(orphanedSummary_, std::move(value), &LibraryModel::orphanedSummaryChanged);
}

// Adds one spacing to the project's largest position: 1 and 4 give 4 plus Ordering::spacing.
// Secrets without a position are passed over, while a position of 0 counts, since presence is
// tested and not the value.
std::optional<double> LibraryModel::nextPosition(const std::string& project) const {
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

std::vector<std::string> LibraryModel::tagsInProject(const std::string& project) const {
    std::set<std::string, NameLess> tags;
    for (const auto& summary : allSummaries_)
        if (summary.project == project && summary.metadata.tags)
            tags.insert(summary.metadata.tags->begin(), summary.metadata.tags->end());
    return {tags.begin(), tags.end()};
}

// A project missing from the metadata is treated like one that has no sort of its own.
SecretSort LibraryModel::sortOf(const std::string& project) const {
    auto found = projectMetadata_.find(project);
    if (found != projectMetadata_.end() && found->second.sort)
        return *found->second.sort;
    return SecretSort::standard();
}

Date LibraryModel::latestDeletionDate(const std::vector<TrashEntry>& entries) {
    Date latest = TrashEntry::distantPast;
    for (const auto& entry : entries)
        latest = std::max(latest, entry.deletedAt);
    return latest;
}

} // namespace orrindel
