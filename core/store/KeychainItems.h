#pragma once

// What KeychainStore's parts share about the keyring's items.

#include "core/platform/KeychainItem.h"
#include "core/platform/KeychainStatus.h"
#include "core/store/RawItem.h"
#include "core/store/StringOrder.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orrindel::keychainitems {

// Throws StoreError::unavailable with the keyring's text unless the call succeeded.
void check(const KeychainStatus& status);
[[noreturn]] void fail(const KeychainStatus& status);

// The label of an item that has none of its own.
std::string label(const std::string& owner, const std::string& account);

// Only the marker may lack its value.
RawItem decodeRawItem(KeychainItem&& item);

// The call concerns exactly this item where the keyring named it.
KeychainQuery queryFor(const KeychainItem& item);

template <typename T> void sortByAccount(std::vector<T>& items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const T& a, const T& b) { return nameLess(a.account, b.account); });
}

} // namespace orrindel::keychainitems
