#pragma once

// A SecretStore that forwards every operation to another store and lets a test step in around
// a few of them: to disturb a read-back, to play another computer changing an item between two
// calls, or to make a write fail. Hooks call the inner store directly, never the wrapper.

#include "tests/support/ForwardingStore.h"

#include <functional>
#include <memory>

namespace orrindel::testsupport {

class InterceptingStore : public ForwardingStore {
  public:
    using ForwardingStore::ForwardingStore;

    // May change what the read found.
    std::function<void(const std::string& service, const std::string& account,
                       std::optional<RawItem>& found)>
        afterRawItem;
    // May change what the listing found.
    std::function<void(const std::string& service, std::vector<RawItem>& found)> afterRawItems;
    std::function<void(const RawItem& item)> afterAddRawItem;
    // May throw to make the call fail before it reaches the store.
    std::function<void(const std::string& service, const std::string& account)> beforeDeleteRawItem;
    std::function<void(const std::string& project, const std::string& name)> beforeDeleteSecret;
    std::function<void(const Secret& secret)> beforeSaveSecret;
    std::function<void(const RawItem& item)> beforeUpdateRawItem;

    void saveSecret(const Secret& secret) override;
    void deleteSecret(const std::string& project, const std::string& name) override;
    std::vector<RawItem> rawItems(const std::string& service) override;
    std::optional<RawItem> rawItem(const std::string& service, const std::string& account) override;
    void addRawItem(const RawItem& item) override;
    void updateRawItem(const RawItem& item) override;
    void deleteRawItem(const std::string& service, const std::string& account) override;
};

} // namespace orrindel::testsupport
