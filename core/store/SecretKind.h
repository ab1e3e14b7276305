/*
 * Converts a secret's kind to and from its stored word; reading is exact and case-sensitive, so
 * "Text" or an empty string gives nothing.
 */
#pragma once

#include <optional>
#include <string_view>

namespace orrindel {

enum class SecretKind { text, file };

inline std::string_view toString(SecretKind kind) {
    return kind == SecretKind::text ? "text" : "file";
}

inline std::optional<SecretKind> secretKindFromString(std::string_view s) {
    if (s == "text")
        return SecretKind::text;
    if (s == "file")
        return SecretKind::file;
    return std::nullopt;
}

} // namespace orrindel
