#pragma once

#include "app/model/ChangeSignal.h"
#include "app/model/LoadResult.h"
#include "app/model/TagCount.h"
#include "core/store/Date.h"
#include "core/store/ProjectMetadata.h"
#include "core/store/SecretStore.h"
#include "core/store/SecretSummary.h"
#include "core/store/TrashEntry.h"

#include <QObject>
#include <QUuid>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orrindel {

class LibraryHost;
struct SafeStore;

// What the windows show from the store, as the last load read it: the projects in sidebar order
// with their settings, every secret's summary and the lists made from them, Recently Deleted's
// entries, and the keyring items no project or secret stands for. Lives on the main thread; each
// member has its own change signal, emitted when an assignment changed it, followed by `changed`.
class LibraryModel : public QObject {
    Q_OBJECT

  public:
    // The host, the store and the safe store must outlive the model.
    LibraryModel(LibraryHost& host, SecretStore& store, const SafeStore& safe,
                 QObject* parent = nullptr);
    ~LibraryModel() override;

    // Reads everything the windows show from the store, keeps the selection valid and records
    // the outcome. Blocks the main thread while the store answers.
    LoadResult reload();

    // The projects in sidebar order, "shared" first.
    const std::vector<std::string>& projects() const { return projects_; }
    void setProjects(std::vector<std::string> value);
    const std::vector<SecretSummary>& allSummaries() const { return allSummaries_; }
    // Also makes the counts, the shared names and the tags again.
    void setAllSummaries(std::vector<SecretSummary> value);
    const std::map<std::string, int>& countsByProject() const { return countsByProject_; }
    const std::set<std::string>& sharedNames() const { return sharedNames_; }
    const std::vector<TagCount>& allTags() const { return allTags_; }
    const std::map<std::string, ProjectMetadata>& projectMetadata() const {
        return projectMetadata_;
    }
    void setProjectMetadata(std::map<std::string, ProjectMetadata> value);
    const std::vector<TrashEntry>& trashEntries() const { return trashEntries_; }
    void setTrashEntries(std::vector<TrashEntry> value);
    // The keyring items that no project or secret stands for, as the last load found them.
    const std::vector<UnreadableItem>& unreadableItems() const { return unreadableItems_; }
    void setUnreadableItems(std::vector<UnreadableItem> value);
    // Why Recently Deleted could not be listed; none when it could.
    const std::optional<std::string>& trashListingProblem() const { return trashListingProblem_; }
    void setTrashListingProblem(std::optional<std::string> value);
    // None before the first load.
    const std::optional<LoadResult>& lastLoadResult() const { return lastLoadResult_; }
    void setLastLoadResult(std::optional<LoadResult> value);
    // The secret the editor holds unsaved changes for after it was deleted or renamed elsewhere.
    const std::optional<SecretSummary>& orphanedSummary() const { return orphanedSummary_; }
    void setOrphanedSummary(std::optional<SecretSummary> value);

    // The manual position for a secret appended to the project; none when none of its secrets
    // has one.
    std::optional<double> nextPosition(const std::string& project) const;
    // The tags the project's secrets carry, in name order.
    std::vector<std::string> tagsInProject(const std::string& project) const;
    // The project's own sort, or the standard one.
    SecretSort sortOf(const std::string& project) const;
    // The latest deletion date of the entries; the distant past for none.
    static Date latestDeletionDate(const std::vector<TrashEntry>& entries);

  signals:
    void projectsChanged();
    void allSummariesChanged();
    void countsByProjectChanged();
    void sharedNamesChanged();
    void allTagsChanged();
    void projectMetadataChanged();
    void trashEntriesChanged();
    void unreadableItemsChanged();
    void trashListingProblemChanged();
    void lastLoadResultChanged();
    void orphanedSummaryChanged();
    // After each of the signals above.
    void changed();

  private:
    template <class T, class Signal> void assign(T& member, T value, Signal signal) {
        assignAndNotify(*this, member, std::move(value), signal);
    }

    void updateDerivedLists();
    // Of the entries, those whose secret is listed with the kept details and reads back with the
    // kept value: only those few are read.
    std::set<std::string> entriesInPlace(const std::vector<TrashEntry>& entries) const;
    void listRecentlyDeleted(LoadResult& outcome);
    // Takes down the alert of the last load that couldn't read the store, while it still shows:
    // once the store reads, what it said (the keyring isn't available) is no longer true.
    void withdrawFailureAlert();

    LibraryHost& host_;
    SecretStore& store_;
    const SafeStore& safe_;

    std::vector<std::string> projects_{"shared"};
    std::vector<SecretSummary> allSummaries_;
    std::map<std::string, int> countsByProject_;
    std::set<std::string> sharedNames_;
    std::vector<TagCount> allTags_;
    std::map<std::string, ProjectMetadata> projectMetadata_;
    std::vector<TrashEntry> trashEntries_;
    std::vector<UnreadableItem> unreadableItems_;
    std::optional<std::string> trashListingProblem_;
    std::optional<LoadResult> lastLoadResult_;
    std::optional<SecretSummary> orphanedSummary_;
    // The alert that the last failed read of the store raised.
    std::optional<QUuid> failureAlert_;
};

} // namespace orrindel
