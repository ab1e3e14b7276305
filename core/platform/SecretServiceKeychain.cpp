#include "core/platform/SecretServiceKeychain.h"

#include "core/platform/FileLock.h"
#include "core/platform/SecretServiceCalls.h"
#include "core/platform/SecretServiceConnection.h"
#include "core/platform/SecretServiceErrors.h"
#include "core/platform/SecretServiceVariants.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace orrindel {

using namespace secretservicecalls;

namespace {

namespace Variants = SecretServiceVariants;

// One GetSecrets call for the value of one item. Values are never asked for together: the keyring
// answers with one message, and the bus cuts off a keyring whose message holds more than it
// carries (64 MiB in one array), so that every program fails to reach it until it starts again. A
// value alone is no more than the bus carried when it was stored.
DBusCall valueCall(const std::string& path, const std::string& session) {
    return {secretServicePath, serviceInterface, "GetSecrets",
            [&path, &session](sd_bus_message* m) {
                return sd_bus_message_append(m, "aoo", 1, path.c_str(), session.c_str());
            },
            "a{o(oayays)}"};
}

// The items that have a service, as the keychain gives them; one whose attributes couldn't be read
// with the service and account that `query`, which found it, names.
std::vector<KeychainItem> keychainItems(std::vector<SecretServiceItem> found,
                                        const KeychainQuery& query) {
    std::vector<KeychainItem> items;
    items.reserve(found.size());
    for (auto& item : found) {
        if (item.valueUnreadable) {
            auto known = identity(item);
            if (!known)
                continue;
            known->path = std::move(item.path);
            known->unreadable = true;
            known->valueUnreadable = true;
            items.push_back(std::move(*known));
            continue;
        }
        if (item.unreadable) {
            KeychainItem unread{query.service.value_or(""), query.account.value_or("")};
            unread.path = std::move(item.path);
            unread.unreadable = true;
            items.push_back(std::move(unread));
            continue;
        }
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

// Leaves out the items that another program deleted since they were found.
void dropGone(std::vector<SecretServiceItem>& items, const std::vector<bool>& gone) {
    std::vector<SecretServiceItem> kept;
    kept.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!gone[i])
            kept.push_back(std::move(items[i]));
    items = std::move(kept);
}

// Asks again, one property at a time, for the items at `which` whose properties couldn't be read
// together: an item whose label alone holds what the bus refuses still reads, without its label.
// Items deleted meanwhile are dropped; those whose attributes can't be read stay unreadable.
KeychainStatus readEachProperty(SecretServiceConnection& connection,
                                std::vector<SecretServiceItem>& items,
                                const std::vector<std::size_t>& which) {
    constexpr const char* asked[] = {"Attributes", "Created", "Modified"};
    constexpr std::size_t perItem = std::size(asked);
    std::vector<DBusCall> calls;
    for (std::size_t i : which)
        for (const char* property : asked)
            calls.push_back(propertyCall(items[i].path, itemInterface, property));
    auto replies = connection.callAll(std::move(calls));
    std::vector<bool> gone(items.size());
    for (std::size_t k = 0; k < which.size(); ++k) {
        const DBusReply* reply = &replies[k * perItem];
        if (std::any_of(reply, reply + perItem,
                        [](const DBusReply& r) { return r.objectMissing; })) {
            gone[which[k]] = true;
            continue;
        }
        for (std::size_t p = 0; p < perItem; ++p)
            if (!reply[p].status.ok())
                return reply[p].status;
        SecretServiceItem item{items[which[k]].path};
        if (!Variants::readAttributes(reply[0].value.get(), item))
            continue;
        if (!Variants::readDate(reply[1].value.get(), item.created) ||
            !Variants::readDate(reply[2].value.get(), item.modified))
            return SecretServiceErrors::unexpectedReply("a question for an item's dates");
        items[which[k]] = std::move(item);
    }
    dropGone(items, gone);
    return KeychainStatus::success();
}

// Gives the item the value in the answer to its valueCall. An answer that holds text the bus
// refuses (another program can give a value such a content type) leaves the value unread: the
// item is known by its attributes, and only its value is missing.
void readValue(const DBusReply& reply, SecretServiceItem& item) {
    std::map<std::string, KeychainBytes> values;
    if (!Variants::readSecrets(reply.value.get(), values)) {
        item.unreadable = true;
        item.valueUnreadable = true;
        return;
    }
    if (auto it = values.find(item.path); it != values.end())
        item.value = std::move(it->second);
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

    // Every item's properties and values in one batch: the time does not grow by a round trip per
    // item. The keyring looks the item up again for each property, so the attributes alone cost it
    // a fifth of all properties. Each value is a call of its own (see valueCall), and only a few
    // calls are with the keyring at once, so that no client keeps it from the others.
    std::vector<DBusCall> calls;
    for (const auto& path : paths)
        calls.push_back(read.details
                            ? DBusCall{path, propertiesInterface, "GetAll",
                                       [](sd_bus_message* m) {
                                           return sd_bus_message_append(m, "s", itemInterface);
                                       },
                                       "a{sv}"}
                            : propertyCall(path, itemInterface, "Attributes"));
    if (read.values) {
        if (auto opened = connection.ensureSession(); !opened.ok())
            return {opened};
        for (const auto& path : paths)
            calls.push_back(valueCall(path, connection.session()));
    }
    auto replies = connection.callAll(std::move(calls));
    if (read.values)
        if (auto status = unlockAndReread(connection, paths, replies); !status.ok())
            return {status};
    // An item that another program deleted since the search is no longer there to be read.
    for (const auto& reply : replies)
        if (!reply.status.ok() && !reply.objectMissing)
            return {reply.status};

    std::vector<SecretServiceItem> found;
    // Items whose properties couldn't be read together, by their place in `found`.
    std::vector<std::size_t> unread;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!replies[i].status.ok())
            continue;
        SecretServiceItem item;
        item.path = paths[i];
        bool readable = read.details ? Variants::readProperties(replies[i].value.get(), item)
                                     : Variants::readAttributes(replies[i].value.get(), item);
        // The answer has the type asked for (callAll checks it), so what can't be read is text
        // that the bus refuses, which another program stored in this one item: it alone is left
        // unread, and the rest are read as usual.
        if (!readable) {
            item = SecretServiceItem{paths[i]};
            item.unreadable = true;
            if (read.details)
                unread.push_back(found.size());
        }
        found.push_back(std::move(item));
    }
    if (!unread.empty())
        if (auto status = readEachProperty(connection, found, unread); !status.ok())
            return {status};
    if (read.values) {
        std::map<std::string, const DBusReply*> valueReplies;
        for (std::size_t i = 0; i < paths.size(); ++i)
            valueReplies[paths[i]] = &replies[paths.size() + i];
        for (auto& item : found) {
            auto reply = valueReplies.find(item.path);
            if (!item.unreadable && reply != valueReplies.end() && reply->second->status.ok())
                readValue(*reply->second, item);
        }
    }
    if (read.dates && !read.details)
        if (auto status = readDates(connection, found, read.dates); !status.ok())
            return {status};
    return {KeychainStatus::success(), std::move(found)};
}

KeychainStatus SecretServiceKeychain::unlockAndReread(SecretServiceConnection& connection,
                                                      const std::vector<std::string>& paths,
                                                      std::vector<DBusReply>& replies) {
    std::vector<std::size_t> locked;
    std::vector<std::string> lockedPaths;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!replies[paths.size() + i].locked)
            continue;
        locked.push_back(i);
        lockedPaths.push_back(paths[i]);
    }
    if (locked.empty())
        return KeychainStatus::success();
    if (auto unlocked = unlockItems(connection, lockedPaths, prompts_); !unlocked.ok())
        return unlocked;
    std::vector<DBusCall> calls;
    for (std::size_t i : locked)
        calls.push_back(valueCall(paths[i], connection.session()));
    auto again = connection.callAll(std::move(calls));
    for (std::size_t k = 0; k < locked.size(); ++k)
        replies[paths.size() + locked[k]] = std::move(again[k]);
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
    dropGone(items, gone);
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
    return {KeychainStatus::success(), keychainItems(std::move(found.value), query)};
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
        lists.push_back(canMatch(query) ? keychainItems(std::move(found.value[next++]), query)
                                        : std::vector<KeychainItem>{});
    return {KeychainStatus::success(), std::move(lists)};
}

KeychainResult<std::vector<std::vector<std::string>>>
SecretServiceKeychain::pathsOf(const std::vector<KeychainQuery>& queries) {
    std::vector<KeychainQuery> asked;
    for (const auto& query : queries)
        if (canMatch(query))
            asked.push_back(query);
    std::vector<std::vector<std::string>> found;
    if (!asked.empty()) {
        auto lists = withConnection<std::vector<std::vector<std::string>>>(
            [&](SecretServiceConnection& connection) { return findPathsOf(connection, asked); });
        if (!lists.status.ok())
            return {lists.status};
        found = std::move(lists.value);
    }
    std::vector<std::vector<std::string>> lists;
    std::size_t next = 0;
    for (const auto& query : queries)
        lists.push_back(canMatch(query) ? std::move(found[next++]) : std::vector<std::string>{});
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

} // namespace orrindel
