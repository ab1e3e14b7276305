#include "core/platform/ItemAttributes.h"

#include "core/platform/GLibPointers.h"

#include <glib.h>

namespace orrindel::ItemAttributes {

namespace {

AttributeMap scopeAttributes(const KeychainScope& scope) {
    return {{"xdg:schema", schemaName},
            {"synchronizable", scope.synchronizable ? "true" : "false"},
            {"accessGroup", scope.accessGroup}};
}

} // namespace

bool isStorableText(const std::string& text) {
    if (text.empty())
        return true;
    return g_utf8_validate_len(text.data(), text.size(), nullptr);
}

AttributeMap forItem(const KeychainScope& scope, const std::string& service,
                     const std::string& account, const std::optional<KeychainBytes>& generic) {
    AttributeMap attributes = scopeAttributes(scope);
    attributes["service"] = service;
    attributes["account"] = account;
    if (generic) {
        std::string text(generic->begin(), generic->end());
        if (isStorableText(text)) {
            attributes["generic"] = std::move(text);
        } else {
            GCharPtr encoded(g_base64_encode(generic->data(), generic->size()));
            attributes["generic-base64"] = encoded.get();
        }
    }
    return attributes;
}

AttributeMap forQuery(const KeychainScope& scope, const KeychainQuery& query) {
    AttributeMap attributes = scopeAttributes(scope);
    if (query.service)
        attributes["service"] = *query.service;
    if (query.account)
        attributes["account"] = *query.account;
    return attributes;
}

std::optional<KeychainBytes> generic(const AttributeMap& attributes) {
    if (auto text = attributes.find("generic"); text != attributes.end())
        return KeychainBytes(text->second.begin(), text->second.end());
    if (auto encoded = attributes.find("generic-base64"); encoded != attributes.end()) {
        gsize length = 0;
        guchar* decoded = g_base64_decode(encoded->second.c_str(), &length);
        KeychainBytes bytes(decoded, decoded + length);
        g_free(decoded);
        return bytes;
    }
    return std::nullopt;
}

} // namespace orrindel::ItemAttributes
