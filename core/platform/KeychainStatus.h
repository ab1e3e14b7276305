#pragma once

#include <string>
#include <utility>

namespace orrindel {

// The outcome of one keyring call. Only "not found", "duplicate" and "unreadable item" carry
// meaning for the store; every failure has a text that says what went wrong and what to do.
struct KeychainStatus {
    // unreadableItem: a change would have to rewrite an item whose attributes can't be read, so
    // nothing was changed; the keyring itself answered.
    enum class Code { success, itemNotFound, duplicateItem, unreadableItem, failure };

    Code code = Code::success;
    std::string text;

    static KeychainStatus success() { return {}; }
    static KeychainStatus itemNotFound() {
        return {Code::itemNotFound, "no matching item was found in the keyring"};
    }
    static KeychainStatus duplicateItem() {
        return {Code::duplicateItem, "an item with this service and account is already in the "
                                     "keyring"};
    }
    static KeychainStatus failure(std::string text) { return {Code::failure, std::move(text)}; }

    bool ok() const { return code == Code::success; }
};

template <typename T> struct KeychainResult {
    KeychainStatus status;
    T value{};
};

} // namespace orrindel
