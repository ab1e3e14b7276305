#pragma once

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
