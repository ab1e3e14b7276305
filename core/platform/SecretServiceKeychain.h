#pragma once

#include "core/platform/ItemAttributes.h"
#include "core/platform/Keychain.h"
#include "core/platform/SecretServiceConnection.h"
#include "core/platform/SecretServiceItem.h"

#include <filesystem>
#include <memory>
#include <mutex>

namespace orrindel {

// The keychain on the Secret Service (gnome-keyring, KeePassXC, KWallet): items of the schema
// "orrindel.Item" in the default collection. Reads take no round trip per item: one
// search, then every item's properties and values, asked with many calls in flight. What the Secret
// Service cannot do in one step (add only when absent, change every match, move an item) is
// searched and done under a mutex and an flock on `lockFile`, which every process of this
// user shares; a change that fails half-way is undone.
class SecretServiceKeychain : public Keychain {
  public:
    // `wait`: how long a call may take and how many items a read leaves with the keyring at
    // once (see DBusWait). setInterruption changes its interruption.
    // `prompts`: whether the prompts the keyring raises are shown (by default they are not).
    SecretServiceKeychain(KeychainScope scope, std::filesystem::path lockFile, DBusWait wait = {},
                          KeychainPrompts prompts = {});
    ~SecretServiceKeychain() override;

    KeychainStatus add(const KeychainItem& item) override;
    KeychainStatus update(const KeychainQuery& query, const KeychainChange& change) override;
    KeychainStatus remove(const KeychainQuery& query) override;
    KeychainResult<std::vector<KeychainItem>> copyAll(const KeychainQuery& query,
                                                      KeychainRead read) override;
    // One search for each query, all asked together, then one read of all the items found.
    KeychainResult<std::vector<std::vector<KeychainItem>>>
    copyAllOf(const std::vector<KeychainQuery>& queries, KeychainRead read) override;
    // One search for each query, all asked together.
    KeychainResult<std::vector<std::vector<std::string>>>
    pathsOf(const std::vector<KeychainQuery>& queries) override;
    KeychainResult<bool> exists(const KeychainQuery& query) override;
    void setInterruption(int descriptor) override;

  protected:
    // Called under the locks just before each item of an update is changed: a seam for tests
    // that make a change fail half-way.
    virtual void beforeItemChange(const std::string& path, std::size_t index);
    // Called after each search, before the items found are read: a seam for tests in which
    // another program deletes items meanwhile.
    virtual void afterSearch(const std::vector<std::string>& paths);

  private:
    using Connection = std::shared_ptr<SecretServiceConnection>;

    // `opened`: set when the connection was opened by this call rather than kept.
    KeychainResult<Connection> connection(bool* opened = nullptr);
    void forget(const Connection& connection);
    // Runs a read, once more on a fresh connection when a kept one has gone stale.
    template <typename T, typename Read> KeychainResult<T> withConnection(Read read);

    KeychainResult<std::vector<std::string>> findPaths(SecretServiceConnection& connection,
                                                       const KeychainQuery& query);
    // The items of each query, with one search each, all sent together.
    KeychainResult<std::vector<std::vector<std::string>>>
    findPathsOf(SecretServiceConnection& connection, const std::vector<KeychainQuery>& queries);
    KeychainResult<std::vector<SecretServiceItem>> readItems(SecretServiceConnection& connection,
                                                             const std::vector<std::string>& paths,
                                                             KeychainRead read);
    // Adds the dates `wanted` asks for, all asked together; drops the items deleted meanwhile.
    KeychainStatus readDates(SecretServiceConnection& connection,
                             std::vector<SecretServiceItem>& items,
                             const std::function<KeychainDates(const KeychainItem&)>& wanted);
    KeychainResult<std::vector<SecretServiceItem>> find(const KeychainQuery& query,
                                                        KeychainRead read);
    // Where the keyring answered a request for the value of one of `paths` (in `replies` after one
    // reply per path) that the item is locked for this program, asks to unlock those items, which
    // may raise a prompt, and asks for their values again.
    KeychainStatus unlockAndReread(SecretServiceConnection& connection,
                                   const std::vector<std::string>& paths,
                                   std::vector<DBusReply>& replies);

    KeychainScope scope_;
    std::filesystem::path lockFile_;
    std::mutex connectionMutex_;
    Connection connection_;
    DBusWait wait_;
    KeychainPrompts prompts_;
    std::mutex writeMutex_;
};

template <typename T, typename Read>
inline KeychainResult<T> SecretServiceKeychain::withConnection(Read read) {
    KeychainResult<T> result;
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool opened = false;
        auto connection = this->connection(&opened);
        if (!connection.status.ok())
            return {connection.status};
        result = read(*connection.value);
        if (result.status.ok())
            return result;
        // The keyring may have restarted since the session was opened: try a new one. A
        // connection opened just now is not stale, and a caller that stopped waiting is gone.
        forget(connection.value);
        if (opened || connection.value->interrupted())
            return result;
    }
    return result;
}

} // namespace orrindel
