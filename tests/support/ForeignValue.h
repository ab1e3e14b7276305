#pragma once

// Writes a keyring item the way another program can through the Secret Service (here with
// libsecret): any attributes, the value, and the content type the program gives the value, which
// secret-tool can't choose. Tests that include this link libsecret.

// GLib names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <map>
#include <string>

namespace orrindel::testsupport {

// Stores the item in the default collection; what went wrong, or "" when it was stored.
inline std::string storeForeignValue(const std::map<std::string, std::string>& attributes,
                                     const std::string& value, const std::string& contentType,
                                     const std::string& label = "Another program's item") {
    GError* error = nullptr;
    auto failure = [&error](const char* step) {
        std::string text = std::string(step) + ": " + (error ? error->message : "no answer");
        if (error)
            g_error_free(error);
        return text;
    };
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service)
        return failure("no Secret Service");
    SecretCollection* collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    g_object_unref(service);
    if (!collection)
        return failure("no default collection");
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    for (const auto& [name, text] : attributes)
        g_hash_table_insert(table, const_cast<char*>(name.c_str()),
                            const_cast<char*>(text.c_str()));
    SecretValue* secret =
        secret_value_new(value.data(), static_cast<gssize>(value.size()), contentType.c_str());
    SecretItem* item = secret_item_create_sync(collection, nullptr, table, label.c_str(), secret,
                                               SECRET_ITEM_CREATE_NONE, nullptr, &error);
    secret_value_unref(secret);
    g_hash_table_unref(table);
    g_object_unref(collection);
    if (!item)
        return failure("the item was not stored");
    g_object_unref(item);
    return "";
}

} // namespace orrindel::testsupport
