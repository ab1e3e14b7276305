#pragma once

// A SecretStore that forwards every operation to another store and lets a test step in around
// a few of them: to disturb a read-back, to play another computer changing an item between two
// calls, or to make a write fail. Hooks call the inner store directly, never the wrapper.

#include "core/store/SecretStore.h"

#include <functional>
#include <memory>

namespace orrindel::testsupport {

class InterceptingStore : public SecretStore {
  public:
    explicit InterceptingStore(std::shared_ptr<SecretStore> inner) : inner_(std::move(inner)) {}

    // May change what the read found.
    std::function<void(const std::string& service, const std::string& account,
                       std::optional<RawItem>& found)>
        afterRawItem;
    // May change what the listing found.
    std::function<void(const std::string& service, std::vector<RawItem>& found)> afterRawItems;
    std::function<void(const RawItem& item)> afterAddRawItem;
    // May throw to make the call fail before it reaches the store.
    std::function<void(const std::string& service, const std::string& account)> beforeDeleteRawItem;
    std::function<void(const std::string& project, const std::string& name)> beforeDeleteSecret;
    std::function<void(const Secret& secret)> beforeSaveSecret;
    std::function<void(const RawItem& item)> beforeUpdateRawItem;

    SecretStore& inner() { return *inner_; }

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

    std::string service(const std::string& project) const override;
    std::string trashService() const override;
    std::string backupKeyService() const override;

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

  private:
    std::shared_ptr<SecretStore> inner_;
};

} // namespace orrindel::testsupport
