/*
 * Turns keyring statuses into store errors and converts keyring items into the raw items and
 * queries the store works with.
 */
#include "core/store/KeychainItems.h"

#include "core/store/Project.h"
#include "core/store/StoreError.h"

namespace orrindel {
namespace keychainitems {

void check(const KeychainStatus& status) {
    if (!status.ok())
        fail(status);
}

void fail(const KeychainStatus& status) {
    throw StoreError::unavailable(status.text);
}

std::string label(const std::string& owner, const std::string& account) {
    return "Orrindel " + owner + " " + account;
}

RawItem decodeRawItem(KeychainItem&& item) {
    // A marker without a value gets empty bytes below; for any other account that would pass a
    // failed read off as an empty value, so it throws.
    if (!item.value && item.account != Project::markerAccount)
        throw StoreError::unavailable("the value of " + item.account + " couldn't be read");
    return RawItem{std::move(item.service), std::move(item.account), std::move(item.label),
                   item.value.value_or(Bytes{}), std::move(item.generic)};
}

KeychainQuery queryFor(const KeychainItem& item) {
    KeychainQuery query{item.service, item.account};
    if (!item.path.empty())
        query.path = item.path;
    return query;
}

} // namespace keychainitems

} // namespace orrindel
