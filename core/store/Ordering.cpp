/*
 * Puts projects and secrets in display order and works out which stored positions must change
 * after a drag. Both sorts share manualOrder, which sets positioned items before unpositioned
 * ones. moveManually expects names in the order currently shown, and returns only the changes,
 * leaving the caller to store them. It prefers to give the moved item one new position between its
 * neighbours, and renumbers the list when that is not possible.
 */
#include "core/store/Ordering.h"

#include "core/store/Project.h"
#include "core/store/StringOrder.h"

#include <algorithm>

namespace orrindel::Ordering {
namespace {

// Manual order: positioned items by position (ties by name), then the rest by name.
template <typename T, typename Name, typename Position>
std::vector<T> manualOrder(const std::vector<T>& items, Name name, Position position) {
    // Splitting first keeps the comparison below from ever reading an absent position.
    std::vector<T> positioned, rest;
    for (const auto& item : items)
        (position(item) ? positioned : rest).push_back(item);
    std::stable_sort(positioned.begin(), positioned.end(), [&](const T& a, const T& b) {
        if (*position(a) != *position(b))
            return *position(a) < *position(b);
        return nameLess(name(a), name(b));
    });
    std::stable_sort(rest.begin(), rest.end(),
                     [&](const T& a, const T& b) { return nameLess(name(a), name(b)); });
    positioned.insert(positioned.end(), rest.begin(), rest.end());
    return positioned;
}

} // namespace

// "shared" is taken out before sorting and put back at the front, so it appears exactly once even
// if names lacks it, and a position stored for it has no effect. Other names are not deduplicated.
std::vector<std::string> sortProjects(const std::vector<std::string>& names,
                                      const PositionMap& positions) {
    std::vector<std::string> others;
    for (const auto& name : names)
        if (!namesEqual(name, Project::shared))
            others.push_back(name);
    auto sorted = manualOrder(
        others, [](const std::string& n) -> const std::string& { return n; },
        [&](const std::string& n) -> std::optional<double> {
            auto it = positions.find(n);
            return it == positions.end() ? std::nullopt : std::optional<double>(it->second);
        });
    sorted.insert(sorted.begin(), std::string(Project::shared));
    return sorted;
}

// Manual order ignores the direction in sort; the other keys follow it.
std::vector<SecretSummary> sortSummaries(std::vector<SecretSummary> summaries,
                                         const SecretSort& sort) {
    using Key = SecretSort::Key;
    auto name = [](const SecretSummary& s) -> const std::string& { return s.name; };
    switch (sort.key) {
    case Key::manual:
        return manualOrder(summaries, name,
                           [](const SecretSummary& s) { return s.metadata.position; });
    case Key::name:
        // Descending swaps the arguments instead of negating the result, which keeps the
        // comparison strict, as stable_sort requires.
        std::stable_sort(summaries.begin(), summaries.end(),
                         [&](const SecretSummary& a, const SecretSummary& b) {
                             return sort.ascending ? nameLess(a.name, b.name)
                                                   : nameLess(b.name, a.name);
                         });
        return summaries;
    case Key::added:
    case Key::modified: {
        // An absent date is one moment earlier than every real date.
        auto date = [&](const SecretSummary& s) {
            return sort.key == Key::added ? s.added : s.modified;
        };
        std::stable_sort(summaries.begin(), summaries.end(),
                         [&](const SecretSummary& a, const SecretSummary& b) {
                             auto da = date(a), db = date(b);
                             // Equal dates fall back to ascending name in both directions, so a
                             // descending sort is not the exact reverse of the ascending one.
                             if (da != db)
                                 return sort.ascending ? da < db : db < da;
                             return nameLess(a.name, b.name);
                         });
        return summaries;
    }
    }
    return summaries;
}

PositionMap moveManually(const std::vector<std::string>& names, const PositionMap& positions,
                         std::size_t from, std::size_t to) {
    // Callers take both indexes from a drag within this very list; anything else moves nothing.
    if (from >= names.size() || to > names.size())
        return {};
    std::vector<std::string> order = names;
    std::string moved = order[from];
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(from));
    // Taking the item out shifts everything after it down by one. With a, b, c, from 0 and to 2:
    // b, c remain, to becomes 1, and the result is b, a, c.
    if (from < to)
        --to;
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), moved);
    // Dropping an item just before or just after itself ends here, so nothing is written.
    if (order == names)
        return {};

    // Assigns 1000, 2000, 3000 and so on by index, and reports only names whose stored position
    // differs or is absent.
    auto renumber = [&] {
        PositionMap changed;
        for (std::size_t k = 0; k < order.size(); ++k) {
            double position = static_cast<double>(k + 1) * spacing;
            auto it = positions.find(order[k]);
            if (it == positions.end() || it->second != position)
                changed[order[k]] = position;
        }
        return changed;
    };

    // The lookups with at() below throw for a name without a position, so one missing position
    // renumbers the whole list.
    bool everyNamePositioned = std::all_of(
        names.begin(), names.end(), [&](const std::string& n) { return positions.contains(n); });
    if (positions.empty() || !everyNamePositioned)
        return renumber();

    std::size_t i = to;
    std::optional<double> previous, next;
    if (i > 0)
        previous = positions.at(order[i - 1]);
    if (i + 1 < order.size())
        next = positions.at(order[i + 1]);

    // With neighbours at 2000 and 3000 the item gets 2500; before a first item at 1000 it gets 0;
    // after a last one at 3000 it gets 4000.
    double position;
    if (!previous && next)
        position = *next - spacing;
    else if (previous && next) {
        // Neighbours at 1000 and 1000.0005 are too close to halve again. The negated test also
        // catches neighbours whose positions are equal, reversed or not comparable.
        if (!(*next - *previous > minimumGap))
            return renumber();
        position = (*previous + *next) * 0.5;
    } else if (previous)
        position = *previous + spacing;
    else
        position = spacing;
    return {{moved, position}};
}

} // namespace orrindel::Ordering
