/*
 * Describes a sort order as a key and a direction, with name ascending as the default, and makes
 * it usable as a key in hashed containers through the std::hash specialization at the end.
 */
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

namespace orrindel {

// How a project's secrets are ordered.
struct SecretSort {
    enum class Key { manual, name, added, modified };
    static constexpr std::array<Key, 4> allKeys = {Key::manual, Key::name, Key::added,
                                                   Key::modified};

    Key key = Key::name;
    bool ascending = true;

    static SecretSort standard() { return {Key::name, true}; }

    friend bool operator==(const SecretSort&, const SecretSort&) = default;
};

std::string_view toString(SecretSort::Key key);
std::optional<SecretSort::Key> sortKeyFromString(std::string_view s);

nlohmann::json toJson(const SecretSort& sort);
std::optional<SecretSort> secretSortFromJson(const nlohmann::json& json);

} // namespace orrindel

template <> struct std::hash<orrindel::SecretSort> {
    std::size_t operator()(const orrindel::SecretSort& sort) const noexcept {
        // Doubling the key leaves the lowest bit for the direction, so the eight orders get
        // distinct values from 0 to 7: name ascending gives 1 * 2 + 1 = 3.
        return static_cast<std::size_t>(sort.key) * 2 + (sort.ascending ? 1 : 0);
    }
};
