#pragma once

#include "core/store/ProjectMetadata.h"
#include "core/store/RawItem.h"
#include "core/store/Secret.h"
#include "core/store/SecretMetadata.h"
#include "core/store/SecretSummary.h"
#include "core/store/UnreadableItem.h"

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orrindel {

// Every project with its settings, and the summaries of each project's secrets.
struct StoreContents {
    std::vector<std::pair<std::string, ProjectMetadata>> projects;
    std::map<std::string, std::vector<SecretSummary>> summaries;
    // Set when the projects were read but their secrets couldn't be; summaries is empty then.
    std::exception_ptr summariesFailure;
    // The items that no project or secret above stands for, as unreadableItems gives them.
    std::vector<UnreadableItem> unreadable;

    friend bool operator==(const StoreContents&, const StoreContents&) = default;
};

// The one storage interface. Every operation is synchronous, may be called from any thread,
// throws StoreError, and changes nothing when it fails.
class SecretStore {
  public:
    virtual ~SecretStore() = default;

    virtual std::vector<std::string> listProjects() = 0;
    virtual std::vector<SecretSummary> listSecrets(const std::string& project) = 0;
    virtual std::optional<Secret> secret(const std::string& project, const std::string& name) = 0;
    virtual void saveSecret(const Secret& secret) = 0;
    virtual void deleteSecret(const std::string& project, const std::string& name) = 0;
    virtual void updateMetadata(const std::string& project, const std::string& name,
                                const SecretMetadata& metadata) = 0;
    virtual void moveSecret(const std::string& project, const std::string& name,
                            const std::string& toProject, const std::string& toName) = 0;
    virtual void createProject(const std::string& project) = 0;
    virtual void renameProject(const std::string& project, const std::string& newName) = 0;
    virtual void addSecret(const Secret& secret) = 0;
    virtual ProjectMetadata projectMetadata(const std::string& project) = 0;
    virtual void setProjectMetadata(const ProjectMetadata& metadata,
                                    const std::string& project) = 0;
    // Every secret of a project with its value, ascending by name; the errors of listSecrets.
    // Default: listSecrets, then secret for each summary, leaving out a secret that is gone by
    // then. A store that can read them all at once does so.
    virtual std::vector<Secret> secrets(const std::string& project);
    // The secrets of several projects, each list as secrets gives it, in the order of the
    // projects; the first project that fails decides the error. Default: secrets for each. A
    // store that can read them together does so.
    virtual std::vector<std::vector<Secret>> secretsOf(const std::vector<std::string>& projects);
    // Every project (in listProjects order) with the number of its secrets (as listSecrets
    // counts them). Default: listProjects, then listSecrets for each. A store that can count
    // them in one read does so.
    virtual std::vector<std::pair<std::string, std::size_t>> projectSecretCounts();
    // Every project (in listProjects order) with its settings as projectMetadata gives them.
    // Default: listProjects, then projectMetadata for each.
    virtual std::vector<std::pair<std::string, ProjectMetadata>> projectsWithMetadata();
    // The summaries of the secrets of each project, as listSecrets gives them, with its errors.
    // Default: listSecrets for each. A store that can read them all at once does so.
    virtual std::map<std::string, std::vector<SecretSummary>>
    secretSummaries(const std::vector<std::string>& projects);
    // projectsWithMetadata, and secretSummaries of those projects, read together. Default: the
    // two, one after the other. A store that can read everything in one walk does so.
    virtual StoreContents contents();
    // Until set back to -1, a store that waits for another program gives up with a StoreError
    // as soon as the descriptor becomes readable (it is only watched, never read). Default:
    // nothing to wait for.
    virtual void setInterruption(int /*descriptor*/) {}
    // Called whenever a read finds several items with one project and name (which only another
    // program can store) and so reads only the one that stands for them. Default: never called.
    using DuplicateNotice =
        std::function<void(const std::string& project, const std::string& name)>;
    virtual void setDuplicateNotice(DuplicateNotice /*notice*/) {}
    // Called whenever a read of projects' secrets leaves out items of those projects whose
    // attributes couldn't be read or whose account is empty, with those items as unreadableItems
    // gives them, or whose values couldn't be read, with their project and name
    // (UnreadableItem::Reason::valueUnreadable). Default: never called.
    using UnreadableNotice = std::function<void(const std::vector<UnreadableItem>& items)>;
    virtual void setUnreadableNotice(UnreadableNotice /*notice*/) {}

    // The items of project services that no listing shows: those of a service whose rest fails
    // the project rule, those with an empty account, duplicates of a project and name but the one
    // that stands for them, and items whose attributes can't be read. Ascending by service, then
    // account; those whose attributes can't be read last. Default: none.
    virtual std::vector<UnreadableItem> unreadableItems();
    // The store's own names (UnreadableItem::id) of the items that each project and name lead to,
    // in that order, as a search by them finds them: also an item whose attributes can't be read,
    // which no read can name. All asked together. Default: none, for a store whose items can all
    // be read.
    virtual std::vector<std::vector<std::string>>
    itemIds(const std::vector<std::pair<std::string, std::string>>& projectNames);
    // Exactly that item with its value, or nothing when it is gone.
    virtual std::optional<RawItem> unreadableItem(const UnreadableItem& item);
    // Deletes exactly that item; secretNotFound(account) when it is gone.
    virtual void deleteUnreadableItem(const UnreadableItem& item);

    // The store prefix followed by the project; service("") is the prefix itself.
    virtual std::string service(const std::string& project) const = 0;
    virtual std::string trashService() const = 0;
    virtual std::string backupKeyService() const = 0;

    virtual std::vector<RawItem> rawItems(const std::string& service) = 0;
    // Default: the accounts of rawItems, in the same order.
    virtual std::vector<std::string> accounts(const std::string& service);
    virtual std::vector<RawAttributes> rawAttributes(const std::string& service) = 0;
    virtual std::optional<RawItem> rawItem(const std::string& service,
                                           const std::string& account) = 0;
    virtual void addRawItem(const RawItem& item) = 0;
    virtual void updateRawItem(const RawItem& item) = 0;
    virtual void deleteRawItem(const std::string& service, const std::string& account) = 0;

  protected:
    // The accounts of items, in their order.
    static std::vector<std::string> accountsOf(std::vector<RawItem> items);
};

// The project a service belongs to, or nothing for the Recently Deleted and backup key services
// and for anything that is not a valid project's own service.
std::optional<std::string> projectForService(const std::string& service, const SecretStore& store);

} // namespace orrindel
