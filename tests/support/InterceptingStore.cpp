#include "tests/support/InterceptingStore.h"

namespace orrindel::testsupport {

std::vector<std::string> InterceptingStore::listProjects() {
    return inner_->listProjects();
}

std::vector<SecretSummary> InterceptingStore::listSecrets(const std::string& project) {
    return inner_->listSecrets(project);
}

std::optional<Secret> InterceptingStore::secret(const std::string& project,
                                                const std::string& name) {
    return inner_->secret(project, name);
}

void InterceptingStore::saveSecret(const Secret& secret) {
    if (beforeSaveSecret)
        beforeSaveSecret(secret);
    inner_->saveSecret(secret);
}

void InterceptingStore::deleteSecret(const std::string& project, const std::string& name) {
    if (beforeDeleteSecret)
        beforeDeleteSecret(project, name);
    inner_->deleteSecret(project, name);
}

void InterceptingStore::updateMetadata(const std::string& project, const std::string& name,
                                       const SecretMetadata& metadata) {
    inner_->updateMetadata(project, name, metadata);
}

void InterceptingStore::moveSecret(const std::string& project, const std::string& name,
                                   const std::string& toProject, const std::string& toName) {
    inner_->moveSecret(project, name, toProject, toName);
}

void InterceptingStore::createProject(const std::string& project) {
    inner_->createProject(project);
}

void InterceptingStore::renameProject(const std::string& project, const std::string& newName) {
    inner_->renameProject(project, newName);
}

void InterceptingStore::addSecret(const Secret& secret) {
    inner_->addSecret(secret);
}

ProjectMetadata InterceptingStore::projectMetadata(const std::string& project) {
    return inner_->projectMetadata(project);
}

void InterceptingStore::setProjectMetadata(const ProjectMetadata& metadata,
                                           const std::string& project) {
    inner_->setProjectMetadata(metadata, project);
}

std::string InterceptingStore::service(const std::string& project) const {
    return inner_->service(project);
}

std::string InterceptingStore::trashService() const {
    return inner_->trashService();
}

std::string InterceptingStore::backupKeyService() const {
    return inner_->backupKeyService();
}

std::vector<RawItem> InterceptingStore::rawItems(const std::string& service) {
    auto found = inner_->rawItems(service);
    if (afterRawItems)
        afterRawItems(service, found);
    return found;
}

std::vector<std::string> InterceptingStore::accounts(const std::string& service) {
    return inner_->accounts(service);
}

std::vector<RawAttributes> InterceptingStore::rawAttributes(const std::string& service) {
    return inner_->rawAttributes(service);
}

std::optional<RawItem> InterceptingStore::rawItem(const std::string& service,
                                                  const std::string& account) {
    auto found = inner_->rawItem(service, account);
    if (afterRawItem)
        afterRawItem(service, account, found);
    return found;
}

void InterceptingStore::addRawItem(const RawItem& item) {
    inner_->addRawItem(item);
    if (afterAddRawItem)
        afterAddRawItem(item);
}

void InterceptingStore::updateRawItem(const RawItem& item) {
    if (beforeUpdateRawItem)
        beforeUpdateRawItem(item);
    inner_->updateRawItem(item);
}

void InterceptingStore::deleteRawItem(const std::string& service, const std::string& account) {
    if (beforeDeleteRawItem)
        beforeDeleteRawItem(service, account);
    inner_->deleteRawItem(service, account);
}

std::vector<UnreadableItem> InterceptingStore::unreadableItems() {
    return inner_->unreadableItems();
}

std::optional<RawItem> InterceptingStore::unreadableItem(const UnreadableItem& item) {
    return inner_->unreadableItem(item);
}

void InterceptingStore::deleteUnreadableItem(const UnreadableItem& item) {
    inner_->deleteUnreadableItem(item);
}

} // namespace orrindel::testsupport
