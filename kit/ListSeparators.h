#pragma once

#include <QPalette>
#include <QRect>

#include <set>
#include <vector>

class QPainter;

// Separators between the rows of a list that the kit's delegates paint themselves.
namespace orrindel::kit::ListSeparators {

// The rows whose separators are hidden so a highlighted row stands without lines: each
// highlighted row, and the row above it (a row's separator lies under it). Highlighted ids that
// are not in `order` add nothing.
template <typename Id>
std::set<Id> hiddenSeparators(const std::vector<Id>& order, const std::set<Id>& highlighted) {
    std::set<Id> hidden;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (!highlighted.count(order[i]))
            continue;
        hidden.insert(order[i]);
        if (i > 0)
            hidden.insert(order[i - 1]);
    }
    return hidden;
}

// Draws the separator under `row`, starting `leading` pixels after the row's leading edge.
void paint(QPainter& painter, const QRect& row, const QPalette& palette, int leading = 0);

} // namespace orrindel::kit::ListSeparators
