#pragma once

#include "core/store/SecretStore.h"

#include <memory>

namespace orrindel::testsupport {

// A SecretStore that hands every call to another store: the base of a decorator, which then
// overrides only the calls it changes. The reads that SecretStore composes from others
// (secrets, contents and the like) stay the base's, so they run through the decorator's own
// overrides; so do the interruption and duplicate notice, which the inner store never sees.
class ForwardingStore : public SecretStore {
  public:
    explicit ForwardingStore(std::shared_ptr<SecretStore> inner) : inner_(std::move(inner)) {}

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

  protected:
    std::shared_ptr<SecretStore> inner_;
};

} // namespace orrindel::testsupport
