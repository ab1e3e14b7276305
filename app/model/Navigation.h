#pragma once

#include "app/model/SidebarItem.h"

#include <optional>
#include <set>
#include <string>
#include <variant>

namespace orrindel {

// A destination that unsaved changes in the secret editor may hold back: new selected secrets,
// or a new sidebar selection (possibly none).
struct Navigation {
    struct Secrets {
        std::set<std::string> ids;
        friend bool operator==(const Secrets&, const Secrets&) = default;
    };
    struct Sidebar {
        std::optional<SidebarItem> item;
        friend bool operator==(const Sidebar&, const Sidebar&) = default;
    };

    std::variant<Secrets, Sidebar> destination;

    static Navigation secrets(std::set<std::string> ids) { return {Secrets{std::move(ids)}}; }
    static Navigation sidebar(std::optional<SidebarItem> item) {
        return {Sidebar{std::move(item)}};
    }

    friend bool operator==(const Navigation&, const Navigation&) = default;
};

} // namespace orrindel
