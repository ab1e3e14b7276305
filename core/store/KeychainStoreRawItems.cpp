// KeychainStore's raw items: whole items of any service, and the items no listing can show.
#include "core/store/KeychainStore.h"

#include "core/store/KeychainItems.h"
#include "core/store/StoreError.h"
#include "core/store/StringOrder.h"

namespace orrindel {

using namespace keychainitems;
using Code = KeychainStatus::Code;

// Asks for values and details together, since decodeRawItem needs the whole item. Unlike accounts
// and rawAttributes, it passes the result through settle first, which parts the duplicates from
// the items that are kept.
std::vector<RawItem> KeychainStore::rawItems(const std::string& service) {
    auto settled = settle(copy({service, std::nullopt}, {.values = true, .details = true}));
    // Of items with one account, the one that stands for them comes first.
    std::vector<RawItem> items;
    // Kept items go in ahead of duplicates. That lead lasts only while sortByAccount leaves items
    // of equal account in the order given.
    for (auto* list : {&settled.kept, &settled.duplicates})
        for (auto& item : *list)
            items.push_back(decodeRawItem(std::move(item)));
    sortByAccount(items);
    return items;
}

// Requests neither values nor details and does not settle, so an account that copy returns twice
// is listed twice.
std::vector<std::string> KeychainStore::accounts(const std::string& service) {
    std::vector<std::string> accounts;
    for (auto& item : copy({service, std::nullopt}, {}))
        accounts.push_back(std::move(item.account));
    std::stable_sort(accounts.begin(), accounts.end(), NameLess{});
    return accounts;
}

// Details without values: label and generic are filled in, and no secret value is requested.
// Duplicates stay in the list, as in accounts.
std::vector<RawAttributes> KeychainStore::rawAttributes(const std::string& service) {
    std::vector<RawAttributes> attributes;
    for (auto& item : copy({service, std::nullopt}, {.details = true}))
        attributes.push_back({std::move(item.service), std::move(item.account),
                              std::move(item.label), std::move(item.generic)});
    sortByAccount(attributes);
    return attributes;
}

std::optional<RawItem> KeychainStore::rawItem(const std::string& service,
                                              const std::string& account) {
    // An item that is not there is an empty result here, whereas updateRawItem and deleteRawItem
    // throw for it.
    auto item = copyOne(service, account, {.values = true, .details = true});
    if (!item)
        return std::nullopt;
    return decodeRawItem(std::move(*item));
}

void KeychainStore::addRawItem(const RawItem& item) {
    // An item without a label gets the one built from its service and account, so a raw item
    // copied from elsewhere need not carry one.
    auto status = keychain_->add({item.service, item.account,
                                  item.label.value_or(label(item.service, item.account)),
                                  item.value, item.generic});
    // Tested before check so that an existing account is reported under its own name and not as a
    // general keychain failure.
    if (status.code == Code::duplicateItem)
        throw StoreError::secretExists(item.account);
    check(status);
}

void KeychainStore::updateRawItem(const RawItem& item) {
    // Looks the item up without its value, then aims the update at exactly that item through
    // queryFor.
    auto stored = copyOne(item.service, item.account, {});
    if (!stored)
        throw StoreError::secretNotFound(item.account);
    // Only value and generic are handed over; a changed label in the given item is not written.
    auto status =
        keychain_->update(queryFor(*stored), {.value = item.value, .generic = item.generic});
    // The item can vanish between the lookup and this call, so both moments report the same error.
    if (status.code == Code::itemNotFound)
        throw StoreError::secretNotFound(item.account);
    check(status);
}

void KeychainStore::deleteRawItem(const std::string& service, const std::string& account) {
    auto stored = copyOne(service, account, {});
    if (!stored)
        throw StoreError::secretNotFound(account);
    // Removes the one item copyOne chose, by the same two steps as updateRawItem.
    auto status = keychain_->remove(queryFor(*stored));
    if (status.code == Code::itemNotFound)
        throw StoreError::secretNotFound(account);
    check(status);
}

std::vector<UnreadableItem> KeychainStore::unreadableItems() {
    return walk({}).unreadable;
}

std::vector<std::vector<std::string>>
KeychainStore::itemIds(const std::vector<std::pair<std::string, std::string>>& projectNames) {
    std::vector<KeychainQuery> queries;
    queries.reserve(projectNames.size());
    // One query per pair, in the caller's order; the project is turned into its service name here.
    for (const auto& [project, name] : projectNames)
        queries.push_back({service(project), name});
    auto found = keychain_->pathsOf(queries);
    check(found.status);
    return std::move(found.value);
}

std::optional<RawItem> KeychainStore::unreadableItem(const UnreadableItem& item) {
    const auto& attributes = item.attributes;
    // The id narrows the query beyond service and account, so the item meant is the one read.
    auto found =
        copy({attributes.service, attributes.account, item.id}, {.values = true, .details = true});
    if (found.empty())
        return std::nullopt;
    return decodeRawItem(std::move(found.front()));
}

void KeychainStore::deleteUnreadableItem(const UnreadableItem& item) {
    const auto& attributes = item.attributes;
    // No lookup comes first, unlike deleteRawItem: the listed item already carries its id.
    auto status = keychain_->remove({attributes.service, attributes.account, item.id});
    if (status.code == Code::itemNotFound)
        throw StoreError::secretNotFound(attributes.account);
    check(status);
}

} // namespace orrindel
