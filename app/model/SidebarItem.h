#pragma once

#include <string>
#include <variant>

namespace orrindel {

// What the sidebar shows selected: a project, a tag across every project, or Recently Deleted.
struct SidebarItem {
    enum class Kind { project, tag, recentlyDeleted };

    Kind kind = Kind::project;
    // The project's or the tag's name; empty for Recently Deleted.
    std::string name;

    static SidebarItem project(std::string name) { return {Kind::project, std::move(name)}; }
    static SidebarItem tag(std::string name) { return {Kind::tag, std::move(name)}; }
    static SidebarItem recentlyDeleted() { return {Kind::recentlyDeleted, {}}; }

    friend bool operator==(const SidebarItem&, const SidebarItem&) = default;
};

} // namespace orrindel
