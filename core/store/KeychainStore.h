#pragma once

#include "core/platform/Keychain.h"
#include "core/platform/KeychainPrompts.h"
#include "core/store/SecretStore.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace orrindel {

// The store on the user's keyring: every project, secret, settings item, Recently Deleted
// copy and the backup key record is one keyring item. It keeps no cache: each operation asks
// the keyring again, so changes by other processes are seen at the next call.
class KeychainStore : public SecretStore {
  public:
    // "orrindel." and synchronisable items; in the test namespace (ORRINDEL_NAMESPACE exactly
    // "test") "orrindel-test." and items that are not synchronised, and a keyring call may be
    // given a time limit of its own: ORRINDEL_KEYRING_TIME_LIMIT, in seconds. `prompts`: whether
    // the keyring's prompts are shown (the application's) or end the call (the tool's).
    static std::unique_ptr<KeychainStore>
    make(const std::map<std::string, std::string>& environment, KeychainPrompts prompts = {});

    KeychainStore(std::unique_ptr<Keychain> keychain, std::string prefix, bool synchronizable);

    const std::string& prefix() const { return prefix_; }
    bool synchronizable() const { return synchronizable_; }
    // Run once when a save finds no item and is about to add it.
    void setBeforeUpsertAdd(std::function<void()> action) { beforeUpsertAdd_ = std::move(action); }

    std::vector<std::string> listProjects() override;
    std::vector<SecretSummary> listSecrets(const std::string& project) override;
    std::optional<Secret> secret(const std::string& project, const std::string& name) override;
    void saveSecret(const Secret& secret) override;
    void deleteSecret(const std::string& project, const std::string& name) override;
    void updateMetadata(const std::string& project, const std::string& name,
                        const SecretMetadata& metadata) override;
    void moveSecret(const std::string& project, const std::string& name,
                    const std::string& toProject, const std::string& toName) override;
    void createProject(const std::string& project) override;
    void renameProject(const std::string& project, const std::string& newName) override;
    void addSecret(const Secret& secret) override;
    // One search with every value loaded, however many secrets there are.
    std::vector<Secret> secrets(const std::string& project) override;
    // One search for each project, asked together, then one read of all their secrets.
    std::vector<std::vector<Secret>> secretsOf(const std::vector<std::string>& projects) override;
    // One search of every item's attributes, however many projects there are.
    std::vector<std::pair<std::string, std::size_t>> projectSecretCounts() override;
    std::vector<std::pair<std::string, ProjectMetadata>> projectsWithMetadata() override;
    std::map<std::string, std::vector<SecretSummary>>
    secretSummaries(const std::vector<std::string>& projects) override;
    StoreContents contents() override;
    void setInterruption(int descriptor) override { keychain_->setInterruption(descriptor); }
    void setDuplicateNotice(DuplicateNotice notice) override {
        duplicateNotice_ = std::move(notice);
    }
    void setUnreadableNotice(UnreadableNotice notice) override {
        unreadableNotice_ = std::move(notice);
    }
    ProjectMetadata projectMetadata(const std::string& project) override;
    void setProjectMetadata(const ProjectMetadata& metadata, const std::string& project) override;

    std::string service(const std::string& project) const override { return prefix_ + project; }
    std::string trashService() const override;
    std::string backupKeyService() const override;

    std::vector<RawItem> rawItems(const std::string& service) override;
    std::vector<std::string> accounts(const std::string& service) override;
    std::vector<RawAttributes> rawAttributes(const std::string& service) override;
    std::optional<RawItem> rawItem(const std::string& service, const std::string& account) override;
    void addRawItem(const RawItem& item) override;
    void updateRawItem(const RawItem& item) override;
    void deleteRawItem(const std::string& service, const std::string& account) override;
    // One search of every item's attributes.
    std::vector<UnreadableItem> unreadableItems() override;
    // One search for each project and name, all asked together.
    std::vector<std::vector<std::string>>
    itemIds(const std::vector<std::pair<std::string, std::string>>& projectNames) override;
    std::optional<RawItem> unreadableItem(const UnreadableItem& item) override;
    void deleteUnreadableItem(const UnreadableItem& item) override;

  private:
    // Items split into those that stand for their service and account, in the order found, and
    // the other items of a shared service and account behind them.
    struct Settled {
        std::vector<KeychainItem> kept;
        std::vector<KeychainItem> duplicates;
    };
    // Every item of the store's services read once: the projects' items, with the project each
    // belongs to, and the items no project or secret stands for.
    struct Walk {
        std::vector<std::pair<std::string, KeychainItem>> projectItems;
        std::vector<UnreadableItem> unreadable;
    };

    Settled settle(std::vector<KeychainItem> items);
    // Reads the keyring's creation dates of the members that lack them.
    void addCreationDates(std::vector<KeychainItem>& items,
                          const std::vector<std::size_t>& members);
    Walk walk(KeychainRead read);
    // The secrets among one service's items: neither the marker, nor unnamed, nor a duplicate.
    std::vector<KeychainItem> readableItems(std::vector<KeychainItem> items);
    // Every item of a valid project's service that a listing shows, with its project.
    std::vector<std::pair<std::string, KeychainItem>> projectItems(KeychainRead read);
    // What a secret's summary needs: the keyring's dates only where its details hold none.
    KeychainRead summaryRead() const;
    // The items the query finds, also those whose attributes couldn't be read.
    std::vector<KeychainItem> copyAny(const KeychainQuery& query, KeychainRead read);
    // The items the query finds whose attributes could be read.
    std::vector<KeychainItem> copy(const KeychainQuery& query, KeychainRead read);
    // The item that stands for the service and account (see settle), with its path.
    std::optional<KeychainItem> copyOne(const std::string& service, const std::string& account,
                                        KeychainRead read);
    // "shared", or a service that holds any item.
    bool holdsAnyItem(const std::string& project);
    // Whether the list of projects has it. A name the rule refuses, which the list leaves out,
    // counts as taken when its service holds any item.
    bool projectExists(const std::string& project);
    // Passes "shared" and a service that holds any item.
    void requireProject(const std::string& project);
    // The stored details of a secret or project item read with copyOne, checked to decode.
    std::optional<Bytes> storedMetadataJSON(const std::optional<KeychainItem>& item,
                                            const std::string& name);
    std::optional<Bytes> storedProjectMetadataJSON(const std::optional<KeychainItem>& item,
                                                   const std::string& project);
    KeychainItem newItem(const std::string& project, const std::string& account, Bytes value,
                         Bytes generic) const;
    std::string servicePrefixStem() const;

    std::unique_ptr<Keychain> keychain_;
    std::string prefix_;
    bool synchronizable_;
    std::function<void()> beforeUpsertAdd_;
    DuplicateNotice duplicateNotice_;
    UnreadableNotice unreadableNotice_;
};

} // namespace orrindel
