// SecretServiceKeychain's writes: adding, updating and removing items, each undone as a whole
// when one of its steps fails.
#include "core/platform/SecretServiceKeychain.h"

#include "core/platform/FileLock.h"
#include "core/platform/ItemAttributes.h"
#include "core/platform/SecretServiceCalls.h"
#include "core/platform/SecretServiceConnection.h"
#include "core/platform/SecretServiceErrors.h"
#include "core/platform/SecretServiceVariants.h"

#include <algorithm>
#include <set>

namespace orrindel {

using namespace secretservicecalls;

namespace {

namespace Variants = SecretServiceVariants;

// Builds the call that sets one property of an item: the interface, the property's name, then the
// value inside a variant of `type`. `append` writes only the value; when it returns a negative
// number, that is passed on and the container isn't closed. The `append` lambdas below capture
// their data by reference, so a call built here has to be sent while that data is still alive.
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

// The attributes a keyring makes of its own fields: KeePassXC shows an entry's title, user name,
// URL, notes, path, UUID and the value's content type as attributes, and refuses some of them
// when they are written back. They are the keyring's, not the item's own.
bool isKeyringField(const std::string& key) {
    static const std::set<std::string> fields = {
        "Title", "UserName", "URL",      "Notes",
        "Path",  "Uuid",     "Password", "FDO_SECRETS_CONTENT_TYPE"};
    // The match is exact, so an attribute named "title" still counts as the item's own.
    return fields.contains(key);
}

// `update` uses the result both as the base of an item's new attributes and as what `undo` writes
// back, so neither write takes over the fields the keyring made itself.
AttributeMap ownAttributes(const AttributeMap& attributes) {
    AttributeMap own;
    for (const auto& [key, value] : attributes)
        if (!isKeyringField(key))
            own.emplace(key, value);
    return own;
}

// Gives the failure to return, or nothing when every text passes; an absent text passes too. The
// texts later go into messages as C strings, where a NUL would end them early.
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

// A missing attribute reads as the empty string, so in the duplicate checks of `update` an item
// without an account and one with an empty account have the same identity.
std::string attributeOr(const AttributeMap& attributes, const char* key) {
    auto it = attributes.find(key);
    return it == attributes.end() ? std::string() : it->second;
}

// The writes to one item, with what it held before, so that they can be undone.
struct ItemWrite {
    std::string path;
    AttributeMap oldAttributes;
    // An absent new field makes `apply` skip that step, and `undo` then has nothing to put back
    // for it.
    std::optional<AttributeMap> newAttributes;
    std::optional<std::string> oldLabel;
    std::optional<std::string> newLabel;
    std::optional<KeychainBytes> oldValue;
    std::optional<KeychainBytes> newValue;
    // The last step of `apply` that went through: 0 for none, 1 for the attributes, 2 for the
    // label, 3 for the value. Skipped steps leave it alone, so a change of label and value takes
    // it from 0 to 2 to 3. That is why `undo` looks at the new fields as well as at this number.
    int done = 0;
};

// Writes one item at a time and keeps its progress in the item's `ItemWrite`. After a failed
// `apply` the same record goes to `undo`, which learns from `done` how far the writes got.
class Writer {
  public:
    Writer(SecretServiceConnection& connection, const KeychainPrompts& prompts)
        : connection_(connection), prompts_(prompts) {}

    KeychainStatus apply(ItemWrite& write) {
        if (write.newAttributes) {
            if (auto status = setAttributes(write.path, *write.newAttributes); !status.ok())
                return status;
            // Set before the check below, because the attributes are already written: when the
            // check fails, `undo` has to put the old ones back.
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
        // Steps are taken back in reverse order, and a failure doesn't end the run: the remaining
        // ones are still tried, so that as much as possible returns to its old state.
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
        // Only keys that the old set has and the new one lacks can be left behind. Without such
        // keys there is no need to ask the keyring again.
        std::vector<std::string> removed;
        for (const auto& [key, value] : write.oldAttributes)
            if (!write.newAttributes->contains(key))
                removed.push_back(key);
        if (removed.empty())
            return KeychainStatus::success();
        // A successful write doesn't prove that the old keys are gone, so the attributes are read
        // back and searched for them.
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
        // The secret carries the session's path, so the session has to be open before the message
        // is built.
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
        // A locked item is unlocked and the write repeated once. The second attempt's status is
        // returned whatever it is, so this can't loop.
        auto reply = set();
        if (!reply.locked)
            return reply.status;
        if (auto unlocked = unlockItems(connection_, {path}, prompts_); !unlocked.ok())
            return unlocked;
        return set().status;
    }

    // Both are borrowed, so a `Writer` must not outlive the connection or the prompts it was made
    // with.
    SecretServiceConnection& connection_;
    const KeychainPrompts& prompts_;
};

} // namespace

KeychainStatus SecretServiceKeychain::add(const KeychainItem& item) {
    if (auto problem = unstorable(item.service, item.account, item.label))
        return *problem;
    // Both locks are held until the function returns, so no other writer that takes them can store
    // the same identity between the lookup and the creation.
    std::lock_guard processLock(writeMutex_);
    FileLock fileLock(lockFile_);
    if (fileLock.error())
        return KeychainStatus::failure(*fileLock.error());

    // The creation below doesn't ask the keyring to replace anything, so this lookup is what turns
    // a repeated `add` into `duplicateItem`.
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
    // An absent label or value is stored as an empty one.
    std::string label = item.label.value_or("");
    KeychainBytes value = item.value.value_or(KeychainBytes{});
    // Writes the arguments in the order CreateItem takes them: the properties as "a{sv}", the
    // secret as "(oayays)" and a boolean. Each step runs only while `r` isn't negative, so the
    // first error falls through to the end and is returned.
    auto properties = [&](sd_bus_message* m) {
        int r = sd_bus_message_open_container(m, 'a', "{sv}");
        if (r >= 0)
            r = sd_bus_message_open_container(m, 'e', "sv");
        // This entry is built container by container because its variant holds a map of any
        // length, which `appendAttributes` writes in a loop. The label fits into a single append.
        if (r >= 0)
            r = sd_bus_message_append(m, "s", "org.freedesktop.Secret.Item.Attributes");
        if (r >= 0)
            r = sd_bus_message_open_container(m, 'v', "a{ss}");
        if (r >= 0)
            r = Variants::appendAttributes(m, attributes);
        // The first close ends the variant and the second the dictionary entry; the array stays
        // open for the label.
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
        // The zero is the replace flag, turned off.
        return r < 0 ? r : sd_bus_message_append(m, "b", 0);
    };
    auto reply =
        service.call({service.collection(), collectionInterface, "CreateItem", properties, "oo"});
    if (!reply.status.ok()) {
        forget(connection.value);
        return reply.status;
    }
    // Both strings point into the reply's memory, so `reply` has to live until `completePrompt`
    // returns. `created` is read only to reach the prompt behind it.
    const char* created = nullptr;
    const char* prompt = nullptr;
    if (sd_bus_message_read(reply.value.get(), "oo", &created, &prompt) < 0)
        return SecretServiceErrors::unexpectedReply("a new item");
    // KeePassXC finishes every new item with a prompt, which it shows nothing for.
    return service.completePrompt(prompt, prompts_);
}

// Works in two phases. First it reads the matching items, plans an `ItemWrite` for each and checks
// for duplicates; a return from this phase leaves the items unwritten. Then it applies the plans
// in turn, and when one fails it undoes that one and those before it.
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

    // The old value and label are asked for only when the change replaces them, since `undo` needs
    // them only then.
    auto found =
        find(query, {.values = change.value.has_value(), .details = change.label.has_value()});
    if (!found.status.ok())
        return found.status;
    if (found.value.empty())
        return KeychainStatus::itemNotFound();
    // Its attributes would be rewritten without knowing them.
    if (std::any_of(found.value.begin(), found.value.end(),
                    [](const SecretServiceItem& item) { return item.unreadable; }))
        return SecretServiceErrors::unreadableItem();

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
        // Two different identities may not merge into one. With account "c" as the change, items
        // ("s", "a") and ("s", "b") both lead to ("s", "c"); the second finds the first's `before`
        // there, which differs from its own, and the update is refused.
        auto [target, added] = targets.emplace(std::pair{service, account}, before);
        if (!added && target->second != before)
            return KeychainStatus::duplicateItem();
        // The later search leaves these items out, as they still show their old identity there.
        paths.insert(item.path);

        ItemWrite write{item.path, ownAttributes(item.attributes)};
        if (change.service || change.account || change.generic) {
            // Starts from the old attributes, so those that `forItem` doesn't set survive the
            // change.
            AttributeMap attributes = write.oldAttributes;
            // The generic attribute is rebuilt along with the identity, so when the change brings
            // none, the present one is carried over.
            std::optional<KeychainBytes> generic =
                change.generic ? change.generic : ItemAttributes::generic(item.attributes);
            // Both spellings go, so that one not written again below can't stay beside the new
            // one.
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
    // Only a new service or account can collide with an item outside this change. Moving ("mail",
    // "a") to account "b" fails when another path already holds ("mail", "b").
    if (change.service || change.account) {
        std::set<std::string> services;
        for (const auto& [target, before] : targets)
            services.insert(target.first);
        for (const auto& service : services) {
            // Searches by service alone and compares the accounts here, so an item with no account
            // attribute is taken as having the empty one, just as in `before`.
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
        // Starts with the item that failed, which may be partly written, and goes back to the
        // first: a failure at 2 undoes 2, 1 and 0. Testing before the decrement keeps the unsigned
        // index from wrapping.
        for (std::size_t j = i + 1; j-- > 0;)
            undone &= writer.undo(writes[j]);
        // This comes after the undo, which still writes through the connection.
        forget(connection.value);
        return KeychainStatus::failure(
            status.text + (undone ? "; nothing was changed"
                                  : "; the change could not be fully undone, so some items may "
                                    "have been changed"));
    }
    return KeychainStatus::success();
}

// Deletes the matching items one call at a time and completes each one's prompt before going on to
// the next.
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
    // Counts accepted deletions. If two items were found and both vanished before their turn, it
    // stays 0 and the result is `itemNotFound`; if one of them was still there, the result is
    // success.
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
        // The path lies in the reply's memory, which lasts until the end of this round.
        const char* prompt = nullptr;
        if (sd_bus_message_read(reply.value.get(), "o", &prompt) < 0)
            return SecretServiceErrors::unexpectedReply("a deletion");
        if (auto status = connection.value->completePrompt(prompt, prompts_); !status.ok())
            return status;
    }
    return deleted > 0 ? KeychainStatus::success() : KeychainStatus::itemNotFound();
}

} // namespace orrindel
