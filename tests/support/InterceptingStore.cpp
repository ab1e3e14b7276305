/*
 * Wraps some of the forwarded calls with optional hooks, and an unset hook is skipped. A hook that
 * runs before a write can throw to keep it from the inner store, while one that runs after a read
 * can alter the result the caller gets.
 */
#include "tests/support/InterceptingStore.h"

namespace orrindel::testsupport {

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

std::vector<RawItem> InterceptingStore::rawItems(const std::string& service) {
    // The hook edits this local copy, so the caller sees the change but the stored items stay as
    // they were.
    auto found = inner_->rawItems(service);
    if (afterRawItems)
        afterRawItems(service, found);
    return found;
}

std::optional<RawItem> InterceptingStore::rawItem(const std::string& service,
                                                  const std::string& account) {
    auto found = inner_->rawItem(service, account);
    if (afterRawItem)
        afterRawItem(service, account, found);
    return found;
}

void InterceptingStore::addRawItem(const RawItem& item) {
    // The item is already stored when the hook runs, so a throw there reports failure to the
    // caller but leaves the item in place.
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

} // namespace orrindel::testsupport
