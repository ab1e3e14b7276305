/*
 * Passes each call with its arguments unchanged to the inner store and hands back the result;
 * exceptions pass through too. There is no state here beyond the shared pointer to that store,
 * which is used without a check and so must not be null. No lock is taken, so calls from several
 * threads are only as safe as the inner store makes them.
 */
#include "tests/support/ForwardingStore.h"

namespace orrindel::testsupport {

std::vector<std::string> ForwardingStore::listProjects() {
    return inner_->listProjects();
}

std::vector<SecretSummary> ForwardingStore::listSecrets(const std::string& project) {
    return inner_->listSecrets(project);
}

std::optional<Secret> ForwardingStore::secret(const std::string& project, const std::string& name) {
    return inner_->secret(project, name);
}

void ForwardingStore::saveSecret(const Secret& secret) {
    inner_->saveSecret(secret);
}

void ForwardingStore::deleteSecret(const std::string& project, const std::string& name) {
    inner_->deleteSecret(project, name);
}

void ForwardingStore::updateMetadata(const std::string& project, const std::string& name,
                                     const SecretMetadata& metadata) {
    inner_->updateMetadata(project, name, metadata);
}

// The move is one call on the inner store. Whatever steps that store takes run on itself, so a
// decorator that overrides only addRawItem or deleteRawItem doesn't see them.
void ForwardingStore::moveSecret(const std::string& project, const std::string& name,
                                 const std::string& toProject, const std::string& toName) {
    inner_->moveSecret(project, name, toProject, toName);
}

void ForwardingStore::createProject(const std::string& project) {
    inner_->createProject(project);
}

void ForwardingStore::renameProject(const std::string& project, const std::string& newName) {
    inner_->renameProject(project, newName);
}

void ForwardingStore::addSecret(const Secret& secret) {
    inner_->addSecret(secret);
}

ProjectMetadata ForwardingStore::projectMetadata(const std::string& project) {
    return inner_->projectMetadata(project);
}

void ForwardingStore::setProjectMetadata(const ProjectMetadata& metadata,
                                         const std::string& project) {
    inner_->setProjectMetadata(metadata, project);
}

// The service names come from the inner store, so names worked out through a decorator match the
// ones its items are kept under.
std::string ForwardingStore::service(const std::string& project) const {
    return inner_->service(project);
}

std::string ForwardingStore::trashService() const {
    return inner_->trashService();
}

std::string ForwardingStore::backupKeyService() const {
    return inner_->backupKeyService();
}

std::vector<RawItem> ForwardingStore::rawItems(const std::string& service) {
    return inner_->rawItems(service);
}

std::vector<std::string> ForwardingStore::accounts(const std::string& service) {
    return inner_->accounts(service);
}

std::vector<RawAttributes> ForwardingStore::rawAttributes(const std::string& service) {
    return inner_->rawAttributes(service);
}

std::optional<RawItem> ForwardingStore::rawItem(const std::string& service,
                                                const std::string& account) {
    return inner_->rawItem(service, account);
}

// The raw calls are forwarded separately from the secret calls above. A decorator that must see
// every write has to override both kinds.
void ForwardingStore::addRawItem(const RawItem& item) {
    inner_->addRawItem(item);
}

void ForwardingStore::updateRawItem(const RawItem& item) {
    inner_->updateRawItem(item);
}

void ForwardingStore::deleteRawItem(const std::string& service, const std::string& account) {
    inner_->deleteRawItem(service, account);
}

// FaultyStore and InterceptingStore don't override this or the next two calls, so these reach the
// inner store without being logged, failed or hooked.
std::vector<UnreadableItem> ForwardingStore::unreadableItems() {
    return inner_->unreadableItems();
}

std::optional<RawItem> ForwardingStore::unreadableItem(const UnreadableItem& item) {
    return inner_->unreadableItem(item);
}

// Removes an item, yet FaultyStore::writes() doesn't count it, for the same reason.
void ForwardingStore::deleteUnreadableItem(const UnreadableItem& item) {
    inner_->deleteUnreadableItem(item);
}

} // namespace orrindel::testsupport
