#include "core/platform/SecretServiceKeychain.h"

#include "core/platform/FileLock.h"
#include "core/platform/SecretServiceConnection.h"
#include "core/platform/SecretServiceErrors.h"
#include "core/platform/SecretServiceVariants.h"

#include <algorithm>
#include <map>
#include <set>

namespace orrindel {

namespace {

namespace Variants = SecretServiceVariants;

DBusCall propertyCall(const std::string& path, const char* interface, const char* name) {
    return {path, propertiesInterface, "Get",
            [interface, name](sd_bus_message* m) {
                return sd_bus_message_append(m, "ss", interface, name);
            },
            "v"};
}

template <typename Append>
DBusCall setProperty(const std::string& path, const char* name, const char* type, Append append) {
    return {path, propertiesInterface, "Set",
            [name, type, append](sd_bus_message* m) {
                int r = sd_bus_message_append(m, "ss", itemInterface, name);
                if (r >= 0)
                    r = sd_bus_message_open_container(m, 'v', type);
                if (r >= 0)
                    r = append(m);
                return r < 0 ? r : sd_bus_message_close_container(m);
            },
            ""};
}

// One GetSecrets call for the items [first, end) of `paths`.
DBusCall valuesCall(const std::vector<std::string>& paths, const std::string& session,
                    std::size_t first, std::size_t end) {
    return {secretServicePath,
            serviceInterface,
            "GetSecrets",
            [&paths, &session, first, end](sd_bus_message* m) {
                int r = sd_bus_message_open_container(m, 'a', "o");
                for (std::size_t i = first; r >= 0 && i < end; ++i)
                    r = sd_bus_message_append(m, "o", paths[i].c_str());
                if (r >= 0)
                    r = sd_bus_message_close_container(m);
                return r < 0 ? r : sd_bus_message_append(m, "o", session.c_str());
            },
            "a{o(oayays)}",
            end - first};
}

// Asks the keyring to unlock items that it keeps locked for this program (KeePassXC does, when
// its confirmations are on, until its user allows this program to read them), completing the
// prompt it raises for that.
KeychainStatus unlockItems(SecretServiceConnection& connection,
                           const std::vector<std::string>& paths, const KeychainPrompts& prompts) {
    auto reply = connection.call({secretServicePath, serviceInterface, "Unlock",
                                  [&paths](sd_bus_message* m) {
                                      int r = sd_bus_message_open_container(m, 'a', "o");
                                      for (std::size_t i = 0; r >= 0 && i < paths.size(); ++i)
                                          r = sd_bus_message_append(m, "o", paths[i].c_str());
                                      return r < 0 ? r : sd_bus_message_close_container(m);
                                  },
                                  "aoo"});
    if (!reply.status.ok())
        return reply.status;
    const char* prompt = nullptr;
    if (sd_bus_message_skip(reply.value.get(), "ao") < 0 ||
        sd_bus_message_read(reply.value.get(), "o", &prompt) < 0)
        return SecretServiceErrors::unexpectedReply("a request to unlock items");
    return connection.completePrompt(prompt, prompts);
}

// The attributes a keyring makes of its own fields: KeePassXC shows an entry's title, user name,
// URL, notes, path, UUID and the value's content type as attributes, and refuses some of them
// when they are written back. They are the keyring's, not the item's own.
bool isKeyringField(const std::string& key) {
    static const std::set<std::string> fields = {
        "Title", "UserName", "URL",      "Notes",
        "Path",  "Uuid",     "Password", "FDO_SECRETS_CONTENT_TYPE"};
    return fields.contains(key);
}

AttributeMap ownAttributes(const AttributeMap& attributes) {
    AttributeMap own;
    for (const auto& [key, value] : attributes)
        if (!isKeyringField(key))
            own.emplace(key, value);
    return own;
}

std::optional<KeychainStatus> unstorable(const std::optional<std::string>& service,
                                         const std::optional<std::string>& account,
                                         const std::optional<std::string>& label) {
    for (const auto* text : {&service, &account, &label})
        if (*text && !ItemAttributes::isStorableText(**text))
            return KeychainStatus::failure(
                "the keyring takes service names, account names and labels only as UTF-8 text "
                "without NUL characters, so this one can't be stored");
    return std::nullopt;
}

// A query whose service or account the keyring could not hold matches nothing.
bool canMatch(const KeychainQuery& query) {
    return (!query.service || ItemAttributes::isStorableText(*query.service)) &&
           (!query.account || ItemAttributes::isStorableText(*query.account));
}

std::string attributeOr(const AttributeMap& attributes, const char* key) {
    auto it = attributes.find(key);
    return it == attributes.end() ? std::string() : it->second;
}

// The writes to one item, with what it held before, so that they can be undone.
struct ItemWrite {
    std::string path;
    AttributeMap oldAttributes;
    std::optional<AttributeMap> newAttributes;
    std::optional<std::string> oldLabel;
    std::optional<std::string> newLabel;
    std::optional<KeychainBytes> oldValue;
    std::optional<KeychainBytes> newValue;
    int done = 0;
};

class Writer {
  public:
    Writer(SecretServiceConnection& connection, const KeychainPrompts& prompts)
        : connection_(connection), prompts_(prompts) {}

    KeychainStatus apply(ItemWrite& write) {
        if (write.newAttributes) {
            if (auto status = setAttributes(write.path, *write.newAttributes); !status.ok())
                return status;
            write.done = 1;
            if (auto status = checkRemoved(write); !status.ok())
                return status;
        }
        if (write.newLabel) {
            if (auto status = setLabel(write.path, *write.newLabel); !status.ok())
                return status;
            write.done = 2;
        }
        if (write.newValue) {
            if (auto status = setValue(write.path, *write.newValue); !status.ok())
                return status;
            write.done = 3;
        }
        return KeychainStatus::success();
    }

    // Puts back what `apply` changed; false when that failed too.
    bool undo(const ItemWrite& write) {
        bool undone = true;
        if (write.done >= 3 && write.oldValue)
            undone &= setValue(write.path, *write.oldValue).ok();
        if (write.done >= 2 && write.newLabel)
            undone &= setLabel(write.path, write.oldLabel.value_or("")).ok();
        if (write.done >= 1 && write.newAttributes)
            undone &= setAttributes(write.path, write.oldAttributes).ok();
        return undone;
    }

  private:
    // KeePassXC keeps the attributes that a new set leaves out, so an item whose generic
    // attribute moves from "generic" to "generic-base64" would go on showing the old one.
    KeychainStatus checkRemoved(const ItemWrite& write) {
        std::vector<std::string> removed;
        for (const auto& [key, value] : write.oldAttributes)
            if (!write.newAttributes->contains(key))
                removed.push_back(key);
        if (removed.empty())
            return KeychainStatus::success();
        auto reply = connection_.call(propertyCall(write.path, itemInterface, "Attributes"));
        if (!reply.status.ok())
            return reply.status;
        SecretServiceItem now;
        if (!Variants::readAttributes(reply.value.get(), now))
            return SecretServiceErrors::unexpectedReply("a question for an item's attributes");
        for (const auto& key : removed)
            if (now.attributes.contains(key))
                return KeychainStatus::failure(
                    "the keyring can't remove an attribute from an item (KeePassXC can't), and "
                    "this change needs that");
        return KeychainStatus::success();
    }

    KeychainStatus setAttributes(const std::string& path, const AttributeMap& attributes) {
        return connection_
            .call(setProperty(
                path, "Attributes", "a{ss}",
                [&](sd_bus_message* m) { return Variants::appendAttributes(m, attributes); }))
            .status;
    }
    KeychainStatus setLabel(const std::string& path, const std::string& label) {
        return connection_
            .call(setProperty(
                path, "Label", "s",
                [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", label.c_str()); }))
            .status;
    }
    KeychainStatus setValue(const std::string& path, const KeychainBytes& value) {
        if (auto opened = connection_.ensureSession(); !opened.ok())
            return opened;
        auto set = [&] {
            return connection_.call({path, itemInterface, "SetSecret",
                                     [&](sd_bus_message* m) {
                                         return Variants::appendSecret(m, connection_.session(),
                                                                       value);
                                     },
                                     ""});
        };
        auto reply = set();
        if (!reply.locked)
            return reply.status;
        if (auto unlocked = unlockItems(connection_, {path}, prompts_); !unlocked.ok())
            return unlocked;
        return set().status;
    }

    SecretServiceConnection& connection_;
    const KeychainPrompts& prompts_;
};

// An item's service, account and generic attribute; nothing without a service and an account.
std::optional<KeychainItem> identity(const SecretServiceItem& item) {
    auto service = item.attributes.find("service");
    auto account = item.attributes.find("account");
    if (service == item.attributes.end() || account == item.attributes.end())
        return std::nullopt;
    KeychainItem found{service->second, account->second};
    found.generic = ItemAttributes::generic(item.attributes);
    return found;
}

// The items that have a service and an account, as the keychain gives them.
std::vector<KeychainItem> keychainItems(std::vector<SecretServiceItem> found) {
    std::vector<KeychainItem> items;
    items.reserve(found.size());
    for (auto& item : found) {
        auto kept = identity(item);
        if (!kept)
            continue;
        kept->label = std::move(item.label);
        kept->value = std::move(item.value);
        kept->created = item.created;
        kept->modified = item.modified;
        kept->path = std::move(item.path);
        items.push_back(std::move(*kept));
    }
    return items;
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain(KeychainScope scope, std::filesystem::path lockFile,
                                             DBusWait wait, KeychainPrompts prompts)
    : scope_(std::move(scope)), lockFile_(std::move(lockFile)), wait_(wait),
      prompts_(std::move(prompts)) {}

SecretServiceKeychain::~SecretServiceKeychain() = default;

void SecretServiceKeychain::beforeItemChange(const std::string&, std::size_t) {}

void SecretServiceKeychain::afterSearch(const std::vector<std::string>&) {}

void SecretServiceKeychain::setInterruption(int descriptor) {
    std::lock_guard lock(connectionMutex_);
    wait_.interruption = descriptor;
    if (connection_)
        connection_->setInterruption(descriptor);
}

KeychainResult<SecretServiceKeychain::Connection> SecretServiceKeychain::connection(bool* opened) {
    std::lock_guard lock(connectionMutex_);
    if (opened)
        *opened = false;
    if (connection_ && !connection_->isClosed())
        return {KeychainStatus::success(), connection_};
    connection_.reset();
    auto fresh = SecretServiceConnection::open(wait_);
    if (!fresh.status.ok())
        return {fresh.status};
    connection_ = std::move(fresh.value);
    if (opened)
        *opened = true;
    return {KeychainStatus::success(), connection_};
}

void SecretServiceKeychain::forget(const Connection& connection) {
    std::lock_guard lock(connectionMutex_);
    if (connection_ == connection)
        connection_.reset();
}

template <typename T, typename Read>
KeychainResult<T> SecretServiceKeychain::withConnection(Read read) {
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

KeychainResult<std::vector<std::string>>
SecretServiceKeychain::findPaths(SecretServiceConnection& connection, const KeychainQuery& query) {
    auto found = findPathsOf(connection, {query});
    if (!found.status.ok())
        return {found.status};
    return {KeychainStatus::success(), std::move(found.value.front())};
}

KeychainResult<std::vector<std::vector<std::string>>>
SecretServiceKeychain::findPathsOf(SecretServiceConnection& connection,
                                   const std::vector<KeychainQuery>& queries) {
    std::vector<AttributeMap> attributes;
    std::vector<DBusCall> calls;
    // A new connection's session goes along with its first search instead of costing a round
    // trip of its own.
    bool opening = !connection.hasSession();
    if (opening)
        calls.push_back(connection.openSessionCall());
    attributes.reserve(queries.size());
    for (const auto& query : queries) {
        attributes.push_back(ItemAttributes::forQuery(scope_, query));
        calls.push_back({connection.collection(), collectionInterface, "SearchItems",
                         [&searched = attributes.back()](sd_bus_message* m) {
                             return Variants::appendAttributes(m, searched);
                         },
                         "ao"});
    }
    calls.push_back(propertyCall(connection.collection(), collectionInterface, "Locked"));
    auto replies = connection.callAll(std::move(calls));
    if (opening) {
        if (auto opened = connection.takeSession(replies.front()); !opened.ok())
            return {opened};
        replies.erase(replies.begin());
    }
    for (auto& reply : replies)
        if (!reply.status.ok())
            return {reply.status};

    int locked = 0;
    if (sd_bus_message_read(replies.back().value.get(), "v", "b", &locked) < 0)
        return {SecretServiceErrors::unexpectedReply("the question whether it is locked")};
    if (locked)
        return {SecretServiceErrors::locked()};

    std::vector<std::vector<std::string>> lists;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        std::vector<std::string> paths;
        sd_bus_message* found = replies[i].value.get();
        const char* path = nullptr;
        int r = sd_bus_message_enter_container(found, 'a', "o");
        while (r >= 0 && (r = sd_bus_message_read(found, "o", &path)) > 0)
            if (!queries[i].path || *queries[i].path == path)
                paths.emplace_back(path);
        if (r < 0)
            return {SecretServiceErrors::unexpectedReply("a search")};
        lists.push_back(std::move(paths));
    }
    return {KeychainStatus::success(), std::move(lists)};
}

KeychainResult<std::vector<SecretServiceItem>>
SecretServiceKeychain::readItems(SecretServiceConnection& connection,
                                 const std::vector<std::string>& paths, KeychainRead read) {
    if (paths.empty())
        return {KeychainStatus::success(), {}};

    // Every item's properties and all values in one batch: the time does not grow by a round
    // trip per item. The keyring looks the item up again for each property, so the attributes
    // alone cost it a fifth of all properties. The values come in parts, so that no one call keeps
    // the keyring from its other clients.
    std::vector<DBusCall> calls;
    for (const auto& path : paths)
        calls.push_back(read.details
                            ? DBusCall{path, propertiesInterface, "GetAll",
                                       [](sd_bus_message* m) {
                                           return sd_bus_message_append(m, "s", itemInterface);
                                       },
                                       "a{sv}"}
                            : propertyCall(path, itemInterface, "Attributes"));
    // The parts of the values, each as [first, end) of `paths`.
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    if (read.values) {
        if (auto opened = connection.ensureSession(); !opened.ok())
            return {opened};
        std::size_t part = std::max<std::size_t>(1, connection.itemsInFlight() / 2);
        for (std::size_t first = 0; first < paths.size(); first += part) {
            parts.emplace_back(first, std::min(paths.size(), first + part));
            calls.push_back(
                valuesCall(paths, connection.session(), parts.back().first, parts.back().second));
        }
    }
    auto replies = connection.callAll(std::move(calls));
    if (auto status = unlockAndReread(connection, paths, parts, replies); !status.ok())
        return {status};
    // An item that another program deleted since the search is no longer there to be read.
    for (std::size_t i = 0; i < replies.size(); ++i)
        if (!replies[i].status.ok() && !(i < paths.size() && replies[i].objectMissing))
            return {replies[i].status};

    std::vector<SecretServiceItem> found;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!replies[i].status.ok())
            continue;
        SecretServiceItem item;
        item.path = paths[i];
        bool readable = read.details ? Variants::readProperties(replies[i].value.get(), item)
                                     : Variants::readAttributes(replies[i].value.get(), item);
        if (!readable)
            return {SecretServiceErrors::unexpectedReply("a question for an item's attributes")};
        found.push_back(std::move(item));
    }
    if (read.values) {
        std::map<std::string, KeychainBytes> values;
        for (std::size_t i = paths.size(); i < replies.size(); ++i)
            if (!Variants::readSecrets(replies[i].value.get(), values))
                return {SecretServiceErrors::unexpectedReply("a request for values")};
        for (auto& item : found)
            if (auto it = values.find(item.path); it != values.end())
                item.value = std::move(it->second);
    }
    if (read.dates && !read.details)
        if (auto status = readDates(connection, found, read.dates); !status.ok())
            return {status};
    return {KeychainStatus::success(), std::move(found)};
}

KeychainStatus SecretServiceKeychain::unlockAndReread(
    SecretServiceConnection& connection, const std::vector<std::string>& paths,
    const std::vector<std::pair<std::size_t, std::size_t>>& parts,
    std::vector<DBusReply>& replies) {
    std::vector<std::size_t> locked;
    std::vector<std::string> lockedPaths;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (!replies[paths.size() + p].locked)
            continue;
        locked.push_back(p);
        for (std::size_t i = parts[p].first; i < parts[p].second; ++i)
            lockedPaths.push_back(paths[i]);
    }
    if (locked.empty())
        return KeychainStatus::success();
    if (auto unlocked = unlockItems(connection, lockedPaths, prompts_); !unlocked.ok())
        return unlocked;
    std::vector<DBusCall> calls;
    for (std::size_t p : locked)
        calls.push_back(valuesCall(paths, connection.session(), parts[p].first, parts[p].second));
    auto again = connection.callAll(std::move(calls));
    for (std::size_t i = 0; i < locked.size(); ++i)
        replies[paths.size() + locked[i]] = std::move(again[i]);
    return KeychainStatus::success();
}

KeychainStatus
SecretServiceKeychain::readDates(SecretServiceConnection& connection,
                                 std::vector<SecretServiceItem>& items,
                                 const std::function<KeychainDates(const KeychainItem&)>& wanted) {
    struct Asked {
        std::size_t item;
        bool created;
    };
    std::vector<DBusCall> calls;
    std::vector<Asked> asked;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto item = identity(items[i]);
        if (!item)
            continue;
        auto dates = wanted(*item);
        if (dates.created) {
            calls.push_back(propertyCall(items[i].path, itemInterface, "Created"));
            asked.push_back({i, true});
        }
        if (dates.modified) {
            calls.push_back(propertyCall(items[i].path, itemInterface, "Modified"));
            asked.push_back({i, false});
        }
    }
    if (calls.empty())
        return KeychainStatus::success();

    auto replies = connection.callAll(std::move(calls));
    std::vector<bool> gone(items.size());
    for (std::size_t i = 0; i < replies.size(); ++i) {
        auto& item = items[asked[i].item];
        // Deleted by another program since its attributes were read.
        if (replies[i].objectMissing) {
            gone[asked[i].item] = true;
            continue;
        }
        if (!replies[i].status.ok())
            return replies[i].status;
        if (!Variants::readDate(replies[i].value.get(),
                                asked[i].created ? item.created : item.modified))
            return SecretServiceErrors::unexpectedReply("a question for an item's dates");
    }
    std::vector<SecretServiceItem> kept;
    kept.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!gone[i])
            kept.push_back(std::move(items[i]));
    items = std::move(kept);
    return KeychainStatus::success();
}

KeychainResult<std::vector<SecretServiceItem>>
SecretServiceKeychain::find(const KeychainQuery& query, KeychainRead read) {
    return withConnection<std::vector<SecretServiceItem>>(
        [&](SecretServiceConnection& connection) -> KeychainResult<std::vector<SecretServiceItem>> {
            auto paths = findPaths(connection, query);
            if (!paths.status.ok())
                return {paths.status};
            afterSearch(paths.value);
            return readItems(connection, paths.value, read);
        });
}

KeychainResult<std::vector<KeychainItem>> SecretServiceKeychain::copyAll(const KeychainQuery& query,
                                                                         KeychainRead read) {
    if (!canMatch(query))
        return {KeychainStatus::success(), {}};
    auto found = find(query, read);
    if (!found.status.ok())
        return {found.status};
    return {KeychainStatus::success(), keychainItems(std::move(found.value))};
}

KeychainResult<std::vector<std::vector<KeychainItem>>>
SecretServiceKeychain::copyAllOf(const std::vector<KeychainQuery>& queries, KeychainRead read) {
    // A query whose service or account the keyring could not hold is not asked.
    std::vector<KeychainQuery> asked;
    for (const auto& query : queries)
        if (canMatch(query))
            asked.push_back(query);
    auto found = withConnection<std::vector<std::vector<SecretServiceItem>>>(
        [&](SecretServiceConnection& connection)
            -> KeychainResult<std::vector<std::vector<SecretServiceItem>>> {
            auto lists = findPathsOf(connection, asked);
            if (!lists.status.ok())
                return {lists.status};
            // Each item is read once, however many of the queries found it.
            std::vector<std::string> paths;
            std::map<std::string, std::vector<std::size_t>> listsOf;
            for (std::size_t i = 0; i < lists.value.size(); ++i) {
                afterSearch(lists.value[i]);
                for (const auto& path : lists.value[i]) {
                    auto& found = listsOf[path];
                    if (found.empty())
                        paths.push_back(path);
                    found.push_back(i);
                }
            }
            auto items = readItems(connection, paths, read);
            if (!items.status.ok())
                return {items.status};
            std::vector<std::vector<SecretServiceItem>> sorted(asked.size());
            for (auto& item : items.value)
                for (std::size_t list : listsOf[item.path])
                    sorted[list].push_back(item);
            return {KeychainStatus::success(), std::move(sorted)};
        });
    if (!found.status.ok())
        return {found.status};
    std::vector<std::vector<KeychainItem>> lists;
    std::size_t next = 0;
    for (const auto& query : queries)
        lists.push_back(canMatch(query) ? keychainItems(std::move(found.value[next++]))
                                        : std::vector<KeychainItem>{});
    return {KeychainStatus::success(), std::move(lists)};
}

KeychainResult<bool> SecretServiceKeychain::exists(const KeychainQuery& query) {
    if (!canMatch(query))
        return {KeychainStatus::success(), false};
    return withConnection<bool>([&](SecretServiceConnection& connection) -> KeychainResult<bool> {
        auto paths = findPaths(connection, query);
        return {paths.status, !paths.value.empty()};
    });
}

KeychainStatus SecretServiceKeychain::add(const KeychainItem& item) {
    if (auto problem = unstorable(item.service, item.account, item.label))
        return *problem;
    std::lock_guard processLock(writeMutex_);
    FileLock fileLock(lockFile_);
    if (fileLock.error())
        return KeychainStatus::failure(*fileLock.error());

    auto taken = exists({item.service, item.account});
    if (!taken.status.ok())
        return taken.status;
    if (taken.value)
        return KeychainStatus::duplicateItem();

    auto connection = this->connection();
    if (!connection.status.ok())
        return connection.status;
    auto& service = *connection.value;
    if (auto opened = service.ensureSession(); !opened.ok()) {
        forget(connection.value);
        return opened;
    }

    AttributeMap attributes =
        ItemAttributes::forItem(scope_, item.service, item.account, item.generic);
    std::string label = item.label.value_or("");
    KeychainBytes value = item.value.value_or(KeychainBytes{});
    auto properties = [&](sd_bus_message* m) {
        int r = sd_bus_message_open_container(m, 'a', "{sv}");
        if (r >= 0)
            r = sd_bus_message_open_container(m, 'e', "sv");
        if (r >= 0)
            r = sd_bus_message_append(m, "s", "org.freedesktop.Secret.Item.Attributes");
        if (r >= 0)
            r = sd_bus_message_open_container(m, 'v', "a{ss}");
        if (r >= 0)
            r = Variants::appendAttributes(m, attributes);
        if (r >= 0)
            r = sd_bus_message_close_container(m);
        if (r >= 0)
            r = sd_bus_message_close_container(m);
        if (r >= 0)
            r = sd_bus_message_append(m, "{sv}", "org.freedesktop.Secret.Item.Label", "s",
                                      label.c_str());
        if (r >= 0)
            r = sd_bus_message_close_container(m);
        if (r >= 0)
            r = Variants::appendSecret(m, service.session(), value);
        return r < 0 ? r : sd_bus_message_append(m, "b", 0);
    };
    auto reply =
        service.call({service.collection(), collectionInterface, "CreateItem", properties, "oo"});
    if (!reply.status.ok()) {
        forget(connection.value);
        return reply.status;
    }
    const char* created = nullptr;
    const char* prompt = nullptr;
    if (sd_bus_message_read(reply.value.get(), "oo", &created, &prompt) < 0)
        return SecretServiceErrors::unexpectedReply("a new item");
    // KeePassXC finishes every new item with a prompt, which it shows nothing for.
    return service.completePrompt(prompt, prompts_);
}

KeychainStatus SecretServiceKeychain::update(const KeychainQuery& query,
                                             const KeychainChange& change) {
    if (auto problem = unstorable(change.service, change.account, change.label))
        return *problem;
    if (!canMatch(query))
        return KeychainStatus::itemNotFound();
    std::lock_guard processLock(writeMutex_);
    FileLock fileLock(lockFile_);
    if (fileLock.error())
        return KeychainStatus::failure(*fileLock.error());

    auto found =
        find(query, {.values = change.value.has_value(), .details = change.label.has_value()});
    if (!found.status.ok())
        return found.status;
    if (found.value.empty())
        return KeychainStatus::itemNotFound();

    // The identity every item will have afterwards, which no other item may hold.
    std::vector<ItemWrite> writes;
    // Each new identity with the old one it comes from. Items that another program stored under
    // one identity may keep sharing it: that is no new duplicate.
    std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> targets;
    std::set<std::string> paths;
    for (auto& item : found.value) {
        std::pair<std::string, std::string> before{attributeOr(item.attributes, "service"),
                                                   attributeOr(item.attributes, "account")};
        std::string service = change.service.value_or(before.first);
        std::string account = change.account.value_or(before.second);
        auto [target, added] = targets.emplace(std::pair{service, account}, before);
        if (!added && target->second != before)
            return KeychainStatus::duplicateItem();
        paths.insert(item.path);

        ItemWrite write{item.path, ownAttributes(item.attributes)};
        if (change.service || change.account || change.generic) {
            AttributeMap attributes = write.oldAttributes;
            std::optional<KeychainBytes> generic =
                change.generic ? change.generic : ItemAttributes::generic(item.attributes);
            attributes.erase("generic");
            attributes.erase("generic-base64");
            for (auto& [key, value] : ItemAttributes::forItem(scope_, service, account, generic))
                attributes[key] = value;
            write.newAttributes = std::move(attributes);
        }
        if (change.label) {
            write.oldLabel = item.label;
            write.newLabel = change.label;
        }
        if (change.value) {
            write.oldValue = item.value;
            write.newValue = change.value;
        }
        writes.push_back(std::move(write));
    }
    if (change.service || change.account) {
        std::set<std::string> services;
        for (const auto& [target, before] : targets)
            services.insert(target.first);
        for (const auto& service : services) {
            auto present = find({service, std::nullopt}, {});
            if (!present.status.ok())
                return present.status;
            for (const auto& other : present.value)
                if (!paths.contains(other.path) &&
                    targets.contains({service, attributeOr(other.attributes, "account")}))
                    return KeychainStatus::duplicateItem();
        }
    }

    auto connection = this->connection();
    if (!connection.status.ok())
        return connection.status;
    Writer writer(*connection.value, prompts_);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        beforeItemChange(writes[i].path, i);
        auto status = writer.apply(writes[i]);
        if (status.ok())
            continue;
        bool undone = true;
        for (std::size_t j = i + 1; j-- > 0;)
            undone &= writer.undo(writes[j]);
        forget(connection.value);
        return KeychainStatus::failure(
            status.text + (undone ? "; nothing was changed"
                                  : "; the change could not be fully undone, so some items may "
                                    "have been changed"));
    }
    return KeychainStatus::success();
}

KeychainStatus SecretServiceKeychain::remove(const KeychainQuery& query) {
    if (!canMatch(query))
        return KeychainStatus::itemNotFound();
    std::lock_guard processLock(writeMutex_);
    FileLock fileLock(lockFile_);
    if (fileLock.error())
        return KeychainStatus::failure(*fileLock.error());

    auto found = withConnection<std::vector<std::string>>([&](SecretServiceConnection& connection) {
        auto paths = findPaths(connection, query);
        afterSearch(paths.value);
        return paths;
    });
    if (!found.status.ok())
        return found.status;
    if (found.value.empty())
        return KeychainStatus::itemNotFound();

    auto connection = this->connection();
    if (!connection.status.ok())
        return connection.status;
    std::size_t deleted = 0;
    for (const auto& path : found.value) {
        auto reply = connection.value->call({path, itemInterface, "Delete", {}, "o"});
        // Another program deleted it since the search.
        if (reply.objectMissing)
            continue;
        if (!reply.status.ok()) {
            forget(connection.value);
            return reply.status;
        }
        ++deleted;
        const char* prompt = nullptr;
        if (sd_bus_message_read(reply.value.get(), "o", &prompt) < 0)
            return SecretServiceErrors::unexpectedReply("a deletion");
        if (auto status = connection.value->completePrompt(prompt, prompts_); !status.ok())
            return status;
    }
    return deleted > 0 ? KeychainStatus::success() : KeychainStatus::itemNotFound();
}

} // namespace orrindel
