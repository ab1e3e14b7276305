#pragma once

#include "core/platform/KeychainItem.h"
#include "core/platform/KeychainStatus.h"

#include <optional>
#include <string>
#include <vector>

namespace orrindel {

// The keyring as the keychain store needs it. Every call sees only the items of this
// keychain's own scope (schema, synchronisation state and access group) and is atomic against
// the other writers that use the same scope.
class Keychain {
  public:
    virtual ~Keychain() = default;

    // Adds the item; duplicateItem when its service already holds its account.
    virtual KeychainStatus add(const KeychainItem& item) = 0;
    // Changes every matching item; itemNotFound when none matches, duplicateItem when a new
    // service or account would give two items the same identity. Dates of creation survive.
    virtual KeychainStatus update(const KeychainQuery& query, const KeychainChange& change) = 0;
    // Deletes every matching item; itemNotFound when none matches.
    virtual KeychainStatus remove(const KeychainQuery& query) = 0;
    // Every matching item with its attributes, and with its value, label and dates when asked;
    // an empty list when none matches. An item whose attributes can't be read comes marked
    // `unreadable`; one whose label alone can't be read comes without it.
    virtual KeychainResult<std::vector<KeychainItem>> copyAll(const KeychainQuery& query,
                                                              KeychainRead read) = 0;
    // The items of several queries read together: each query's list, in the order of the
    // queries. Default: copyAll for each, stopping at the first failure.
    virtual KeychainResult<std::vector<std::vector<KeychainItem>>>
    copyAllOf(const std::vector<KeychainQuery>& queries, KeychainRead read) {
        std::vector<std::vector<KeychainItem>> lists;
        for (const auto& query : queries) {
            auto items = copyAll(query, read);
            if (!items.status.ok())
                return {items.status};
            lists.push_back(std::move(items.value));
        }
        return {KeychainStatus::success(), std::move(lists)};
    }
    // The keyring's names (`path`) of the items each query matches, in the order of the queries,
    // without reading them: an item whose attributes can't be read is found too, by the service
    // and account it was stored with. Default: copyAllOf without values.
    virtual KeychainResult<std::vector<std::vector<std::string>>>
    pathsOf(const std::vector<KeychainQuery>& queries) {
        auto found = copyAllOf(queries, {});
        if (!found.status.ok())
            return {found.status};
        std::vector<std::vector<std::string>> lists;
        for (const auto& items : found.value) {
            auto& paths = lists.emplace_back();
            for (const auto& item : items)
                paths.push_back(item.path);
        }
        return {KeychainStatus::success(), std::move(lists)};
    }
    // The first matching item, or nothing.
    KeychainResult<std::optional<KeychainItem>> copyOne(const KeychainQuery& query,
                                                        KeychainRead read) {
        auto all = copyAll(query, read);
        if (!all.status.ok() || all.value.empty())
            return {all.status, std::nullopt};
        return {all.status, std::move(all.value.front())};
    }
    // Whether any item matches, without reading the items.
    virtual KeychainResult<bool> exists(const KeychainQuery& query) = 0;
    // Until set back to -1, a wait for the keyring ends with a failure as soon as the
    // descriptor becomes readable (it is only watched, never read).
    virtual void setInterruption(int /*descriptor*/) {}
};

} // namespace orrindel
