#pragma once

#include "core/store/SecretStore.h"
#include "core/store/StringOrder.h"

#include <map>
#include <mutex>
#include <set>

namespace orrindel {

// The store kept in memory behind one lock, showing the same raw items as the keyring store.
class InMemoryStore : public SecretStore {
  public:
    InMemoryStore();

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
    ProjectMetadata projectMetadata(const std::string& project) override;
    void setProjectMetadata(const ProjectMetadata& metadata, const std::string& project) override;

    std::string service(const std::string& project) const override { return prefix + project; }
    std::string trashService() const override { return "mem-trash"; }
    std::string backupKeyService() const override { return "mem-backup-key"; }

    std::vector<RawItem> rawItems(const std::string& service) override;
    std::vector<std::string> accounts(const std::string& service) override;
    std::vector<RawAttributes> rawAttributes(const std::string& service) override;
    std::optional<RawItem> rawItem(const std::string& service, const std::string& account) override;
    void addRawItem(const RawItem& item) override;
    void updateRawItem(const RawItem& item) override;
    void deleteRawItem(const std::string& service, const std::string& account) override;
    std::vector<UnreadableItem> unreadableItems() override;
    std::optional<RawItem> unreadableItem(const UnreadableItem& item) override;
    void deleteUnreadableItem(const UnreadableItem& item) override;

    static constexpr const char* prefix = "mem.";

  private:
    using Secrets = std::map<std::string, Secret, NameLess>;

    std::vector<RawItem> rawItemsLocked(const std::string& service) const;
    // Whether the list of projects has it: any project but one whose only items have no name.
    // A name the rule refuses counts as taken while it holds anything.
    bool projectExistsLocked(const std::string& project) const;
    // The secret kept under project and name, or nothing when either is missing.
    Secret* storedSecret(const std::string& project, const std::string& name);
    // The secrets of the secret's project, once its name passes the rule and the project exists.
    Secrets& projectToWrite(const Secret& secret);
    std::optional<RawItem> secretItem(const std::string& service, const Secret& secret) const;
    std::optional<RawItem> markerItem(const std::string& service, const std::string& project) const;
    std::optional<std::string> label(const std::string& service, const std::string& account) const;
    static std::string labelKey(const std::string& service, const std::string& account);

    mutable std::mutex lock_;
    std::map<std::string, Secrets, NameLess> items_;
    std::map<std::string, ProjectMetadata, NameLess> projectMeta_;
    std::set<std::string, NameLess> markers_;
    std::map<std::string, std::string> labels_;
    std::map<std::string, std::map<std::string, RawItem, NameLess>> rawStore_;
};

} // namespace orrindel
