/*
 * Writes a sort order as a JSON object and reads it back. Both members are required and must have
 * the right type, so a partial object gives nothing instead of being filled with the standard
 * order.
 */
#include "core/store/SecretSort.h"

#include "core/store/JsonRead.h"

namespace orrindel {

std::string_view toString(SecretSort::Key key) {
    switch (key) {
    case SecretSort::Key::manual:
        return "manual";
    case SecretSort::Key::name:
        return "name";
    case SecretSort::Key::added:
        return "added";
    case SecretSort::Key::modified:
        return "modified";
    }
    // Reached only by a value outside the enumerators; it falls back to the standard order's key.
    return "name";
}

std::optional<SecretSort::Key> sortKeyFromString(std::string_view s) {
    // Searching through toString keeps each spelling in one place, but a key left out of allKeys
    // could be written and never read back.
    for (auto key : SecretSort::allKeys)
        if (toString(key) == s)
            return key;
    return std::nullopt;
}

nlohmann::json toJson(const SecretSort& sort) {
    return nlohmann::json{{"key", std::string(toString(sort.key))}, {"ascending", sort.ascending}};
}

std::optional<SecretSort> secretSortFromJson(const nlohmann::json& j) {
    using namespace jsonread;
    if (!j.is_object())
        return std::nullopt;
    const auto* key = member(j, "key");
    const auto* ascending = member(j, "ascending");
    if (!key || !ascending || !key->is_string() || !ascending->is_boolean())
        return std::nullopt;
    auto parsed = sortKeyFromString(key->get<std::string>());
    if (!parsed)
        return std::nullopt;
    return SecretSort{*parsed, ascending->get<bool>()};
}

} // namespace orrindel
