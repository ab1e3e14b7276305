#pragma once

#include "core/store/Bytes.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace orrindel::jsonread {

// Reading an optional member: absent or null is "absent"; a value of the wrong type makes the
// whole record unreadable, which these helpers report by returning false.
template <typename T> using Slot = std::optional<T>;

inline nlohmann::json parse(std::string_view text) {
    return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
}

// Stored JSON (a generic attribute) as the text the parser reads.
inline std::string_view textOf(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Parses the text and reads the record from it with fromJson; nothing when it is not JSON.
template <typename FromJson>
auto decode(std::string_view text, FromJson fromJson) -> decltype(fromJson(nlohmann::json())) {
    const nlohmann::json j = parse(text);
    if (j.is_discarded())
        return std::nullopt;
    return fromJson(j);
}

inline const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

inline bool readString(const nlohmann::json& object, const char* key, Slot<std::string>& out) {
    const auto* v = member(object, key);
    if (!v)
        return true;
    if (!v->is_string())
        return false;
    out = v->get<std::string>();
    return true;
}

inline bool readDouble(const nlohmann::json& object, const char* key, Slot<double>& out) {
    const auto* v = member(object, key);
    if (!v)
        return true;
    if (!v->is_number())
        return false;
    out = v->get<double>();
    return true;
}

inline bool readBool(const nlohmann::json& object, const char* key, Slot<bool>& out) {
    const auto* v = member(object, key);
    if (!v)
        return true;
    if (!v->is_boolean())
        return false;
    out = v->get<bool>();
    return true;
}

} // namespace orrindel::jsonread
