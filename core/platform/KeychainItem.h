#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orrindel {

using KeychainBytes = std::vector<std::uint8_t>;

// One keyring item in the store's terms.
struct KeychainItem {
    std::string service;
    std::string account;
    std::optional<std::string> label;
    // Absent when the values were not asked for, or when the keyring did not give one.
    std::optional<KeychainBytes> value;
    std::optional<KeychainBytes> generic;
    // Kept by the keyring, in seconds since 1970-01-01 00:00:00 UTC.
    std::optional<double> created;
    std::optional<double> modified;
    // The keyring's own name for the item (its object path), which no other item shares even
    // when another program stored two items with the same service and account.
    std::string path;
    // The keyring holds the item but its attributes, or its value when that was asked for,
    // couldn't be read: another program stored text that the bus refuses to carry (a Unicode
    // noncharacter, for instance, also in the content type it gave the value). Only `path` is
    // known, and the service and account as far as the query named them, unless
    // `valueUnreadable`.
    bool unreadable = false;
    // Of an unreadable item, only the value couldn't be read: its service, account and generic
    // attribute are known.
    bool valueUnreadable = false;
};

// Which items a call concerns: all of the store's items, those of one service, those with one
// service and account, or with `path` exactly the one item of that name among them.
struct KeychainQuery {
    std::optional<std::string> service;
    std::optional<std::string> account;
    std::optional<std::string> path;
};

// Which of the keyring's dates of an item are wanted.
struct KeychainDates {
    bool created = false;
    bool modified = false;
};

// What a copy reads besides each item's service, account and generic attribute.
struct KeychainRead {
    bool values = false;
    // The label and the dates.
    bool details = false;
    // Without `details`: the dates each item needs, decided from its service, account and
    // generic attribute. The keyring looks an item up anew for every property it is asked for,
    // at a cost that grows with the number of its items: ask only for dates nothing else gives.
    std::function<KeychainDates(const KeychainItem&)> dates;
};

// What an update writes; absent members keep their stored values.
struct KeychainChange {
    std::optional<KeychainBytes> value;
    std::optional<KeychainBytes> generic;
    std::optional<std::string> service;
    std::optional<std::string> account;
    std::optional<std::string> label;
};

} // namespace orrindel
