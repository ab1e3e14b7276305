/*
 * Turns the store's items and queries into the flat string map the keyring keeps, and reads the
 * generic attribute back out of it. Items and searches start from the same scope entries, so a
 * search asks for exactly what an item of that scope was written with.
 */
#include "core/platform/ItemAttributes.h"

#include "core/platform/Base64.h"
#include "core/platform/Utf8.h"

namespace orrindel::ItemAttributes {

namespace {

// A changed key or spelling here, such as "true" for the flag, would stop searches from matching
// items already stored.
AttributeMap scopeAttributes(const KeychainScope& scope) {
    return {{"xdg:schema", schemaName},
            {"synchronizable", scope.synchronizable ? "true" : "false"},
            {"accessGroup", scope.accessGroup}};
}

} // namespace

bool isStorableText(const std::string& text) {
    return isUtf8Text(text);
}

AttributeMap forItem(const KeychainScope& scope, const std::string& service,
                     const std::string& account, const std::optional<KeychainBytes>& generic) {
    AttributeMap attributes = scopeAttributes(scope);
    attributes["service"] = service;
    attributes["account"] = account;
    // Without a generic attribute neither key is written, and generic() then returns nullopt;
    // bytes such as FF FE, which aren't UTF-8, go under "generic-base64".
    if (generic) {
        std::string text(generic->begin(), generic->end());
        if (isStorableText(text)) {
            attributes["generic"] = std::move(text);
        } else {
            attributes["generic-base64"] = base64::encode(*generic);
        }
    }
    return attributes;
}

AttributeMap forQuery(const KeychainScope& scope, const KeychainQuery& query) {
    AttributeMap attributes = scopeAttributes(scope);
    if (query.service)
        attributes["service"] = *query.service;
    // A path names exactly one item, which may lack the account attribute; the search then
    // leaves the account to the path.
    if (query.account && !query.path)
        attributes["account"] = *query.account;
    return attributes;
}

std::optional<KeychainBytes> generic(const AttributeMap& attributes) {
    // forItem writes at most one of the two keys; if a map holds both, the plain text wins.
    if (auto text = attributes.find("generic"); text != attributes.end())
        return KeychainBytes(text->second.begin(), text->second.end());
    if (auto encoded = attributes.find("generic-base64"); encoded != attributes.end()) {
        return base64::decodeLoosely(encoded->second);
    }
    return std::nullopt;
}

} // namespace orrindel::ItemAttributes
