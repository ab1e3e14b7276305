#include "core/platform/SecretServiceKeychain.h"

#include "core/platform/FileLock.h"
#include "core/platform/SecretServiceConnection.h"
#include "core/platform/SecretServiceErrors.h"
#include "core/platform/SecretServiceVariants.h"

#include <algorithm>
#include <set>

namespace orrindel {

namespace {

namespace Variants = SecretServiceVariants;

DBusCall propertyCall(const std::string& path, const char* interface, const char* name) {
    return {path, propertiesInterface, "Get", ownVariant(g_variant_new("(ss)", interface, name)),
            "(v)"};
}

DBusCall setProperty(const std::string& path, const char* name, VariantPtr value) {
    return {path, propertiesInterface, "Set",
            ownVariant(
                g_variant_new("(ss@v)", itemInterface, name, g_variant_new_variant(value.get()))),
            "()"};
}

// A prompt would ask the user to unlock; the store never asks, so it is dismissed.
KeychainStatus refusePrompt(SecretServiceConnection& connection, const char* prompt) {
    if (std::string(prompt) == "/")
        return KeychainStatus::success();
    connection.call({prompt, promptInterface, "Dismiss", nullptr, "()"});
    return SecretServiceErrors::locked();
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
    explicit Writer(SecretServiceConnection& connection) : connection_(connection) {}

    KeychainStatus apply(ItemWrite& write) {
        if (write.newAttributes) {
            if (auto status = setAttributes(write.path, *write.newAttributes); !status.ok())
                return status;
            write.done = 1;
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
    KeychainStatus setAttributes(const std::string& path, const AttributeMap& attributes) {
        return connection_.call(setProperty(path, "Attributes", Variants::attributes(attributes)))
            .status;
    }
    KeychainStatus setLabel(const std::string& path, const std::string& label) {
        return connection_
            .call(setProperty(path, "Label", ownVariant(g_variant_new_string(label.c_str()))))
            .status;
    }
    KeychainStatus setValue(const std::string& path, const KeychainBytes& value) {
        auto secret = Variants::secret(connection_.session(), value);
        return connection_
            .call({path, itemInterface, "SetSecret",
                   ownVariant(g_variant_new("(@(oayays))", secret.get())), "()"})
            .status;
    }

    SecretServiceConnection& connection_;
};

} // namespace

SecretServiceKeychain::SecretServiceKeychain(KeychainScope scope, std::filesystem::path lockFile)
    : scope_(std::move(scope)), lockFile_(std::move(lockFile)) {}

SecretServiceKeychain::~SecretServiceKeychain() = default;

void SecretServiceKeychain::beforeItemChange(const std::string&, std::size_t) {}

void SecretServiceKeychain::afterSearch(const std::vector<std::string>&) {}

KeychainResult<SecretServiceKeychain::Connection> SecretServiceKeychain::connection() {
    std::lock_guard lock(connectionMutex_);
    if (connection_ && !connection_->isClosed())
        return {KeychainStatus::success(), connection_};
    connection_.reset();
    auto opened = SecretServiceConnection::open();
    if (!opened.status.ok())
        return {opened.status};
    connection_ = std::move(opened.value);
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
        auto connection = this->connection();
        if (!connection.status.ok())
            return {connection.status};
        result = read(*connection.value);
        if (result.status.ok())
            return result;
        // The keyring may have restarted since the session was opened: try a new one.
        forget(connection.value);
    }
    return result;
}

KeychainResult<std::vector<std::string>>
SecretServiceKeychain::findPaths(SecretServiceConnection& connection, const KeychainQuery& query) {
    std::vector<DBusCall> calls;
    calls.push_back(
        {connection.collection(), collectionInterface, "SearchItems",
         ownVariant(g_variant_new(
             "(@a{ss})", Variants::attributes(ItemAttributes::forQuery(scope_, query)).get())),
         "(ao)"});
    calls.push_back(propertyCall(connection.collection(), collectionInterface, "Locked"));
    auto replies = connection.callAll(std::move(calls));
    for (auto& reply : replies)
        if (!reply.status.ok())
            return {reply.status};

    VariantPtr locked;
    {
        GVariant* inner = nullptr;
        g_variant_get(replies[1].value.get(), "(v)", &inner);
        locked.reset(inner);
    }
    if (!g_variant_is_of_type(locked.get(), G_VARIANT_TYPE_BOOLEAN))
        return {SecretServiceErrors::unexpectedReply("the question whether it is locked")};
    if (g_variant_get_boolean(locked.get()))
        return {SecretServiceErrors::locked()};

    std::vector<std::string> paths;
    GVariantIter* iter = nullptr;
    g_variant_get(replies[0].value.get(), "(ao)", &iter);
    const gchar* path = nullptr;
    while (g_variant_iter_next(iter, "&o", &path))
        paths.emplace_back(path);
    g_variant_iter_free(iter);
    return {KeychainStatus::success(), std::move(paths)};
}

KeychainResult<std::vector<SecretServiceItem>>
SecretServiceKeychain::readItems(SecretServiceConnection& connection,
                                 const std::vector<std::string>& paths, KeychainRead read) {
    std::vector<SecretServiceItem> items(paths.size());
    if (paths.empty())
        return {KeychainStatus::success(), std::move(items)};

    // Every item's properties and all values in one batch: the time does not grow by a round
    // trip per item. The attributes alone cost the keyring half as much as all properties.
    std::vector<DBusCall> calls;
    for (const auto& path : paths)
        calls.push_back(read.details
                            ? DBusCall{path, propertiesInterface, "GetAll",
                                       ownVariant(g_variant_new("(s)", itemInterface)), "(a{sv})"}
                            : propertyCall(path, itemInterface, "Attributes"));
    if (read.values) {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("ao"));
        for (const auto& path : paths)
            g_variant_builder_add(&builder, "o", path.c_str());
        calls.push_back(
            {secretServicePath, serviceInterface, "GetSecrets",
             ownVariant(g_variant_new("(ao@o)", &builder,
                                      g_variant_new_object_path(connection.session().c_str()))),
             "(a{o(oayays)})"});
    }
    auto replies = connection.callAll(std::move(calls));
    // An item that another program deleted since the search is no longer there to be read.
    for (std::size_t i = 0; i < replies.size(); ++i)
        if (!replies[i].status.ok() && !(i < paths.size() && replies[i].objectMissing))
            return {replies[i].status};

    std::vector<SecretServiceItem> found;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!replies[i].status.ok())
            continue;
        items[i].path = paths[i];
        if (read.details)
            Variants::readProperties(replies[i].value.get(), items[i]);
        else
            Variants::readAttributes(replies[i].value.get(), items[i]);
        found.push_back(std::move(items[i]));
    }
    if (read.values) {
        auto values = Variants::readSecrets(replies.back().value.get());
        for (auto& item : found)
            if (auto it = values.find(item.path); it != values.end())
                item.value = std::move(it->second);
    }
    return {KeychainStatus::success(), std::move(found)};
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
    std::vector<KeychainItem> items;
    items.reserve(found.value.size());
    for (auto& item : found.value) {
        auto service = item.attributes.find("service");
        auto account = item.attributes.find("account");
        if (service == item.attributes.end() || account == item.attributes.end())
            continue;
        items.push_back({service->second, account->second, std::move(item.label),
                         std::move(item.value), ItemAttributes::generic(item.attributes),
                         item.created, item.modified});
    }
    return {KeychainStatus::success(), std::move(items)};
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

    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    auto attributes = Variants::attributes(
        ItemAttributes::forItem(scope_, item.service, item.account, item.generic));
    g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Item.Attributes",
                          attributes.get());
    g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Item.Label",
                          g_variant_new_string(item.label.value_or("").c_str()));
    auto secret = Variants::secret(service.session(), item.value.value_or(KeychainBytes{}));
    auto reply = service.call(
        {service.collection(), collectionInterface, "CreateItem",
         ownVariant(g_variant_new("(a{sv}@(oayays)b)", &properties, secret.get(), FALSE)), "(oo)"});
    if (!reply.status.ok()) {
        forget(connection.value);
        return reply.status;
    }
    const gchar* created = nullptr;
    const gchar* prompt = nullptr;
    g_variant_get(reply.value.get(), "(&o&o)", &created, &prompt);
    return refusePrompt(service, prompt);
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
    std::set<std::pair<std::string, std::string>> targets;
    std::set<std::string> paths;
    for (auto& item : found.value) {
        std::string service = change.service.value_or(attributeOr(item.attributes, "service"));
        std::string account = change.account.value_or(attributeOr(item.attributes, "account"));
        if (!targets.emplace(service, account).second)
            return KeychainStatus::duplicateItem();
        paths.insert(item.path);

        ItemWrite write{item.path, item.attributes};
        if (change.service || change.account || change.generic) {
            AttributeMap attributes = item.attributes;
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
        for (const auto& [service, account] : targets)
            services.insert(service);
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
    Writer writer(*connection.value);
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
        auto reply = connection.value->call({path, itemInterface, "Delete", nullptr, "(o)"});
        // Another program deleted it since the search.
        if (reply.objectMissing)
            continue;
        if (!reply.status.ok()) {
            forget(connection.value);
            return reply.status;
        }
        ++deleted;
        const gchar* prompt = nullptr;
        g_variant_get(reply.value.get(), "(&o)", &prompt);
        if (auto status = refusePrompt(*connection.value, prompt); !status.ok())
            return status;
    }
    return deleted > 0 ? KeychainStatus::success() : KeychainStatus::itemNotFound();
}

} // namespace orrindel
