#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;
class QPalette;

namespace orrindel::kit {

// Where a line of chips goes in a width: as many of the first items as fit, as plain chips
// 4 pixels apart, then "+N" for the rest. `ChipLine` and the list rows that paint tags both lay
// out and paint through it, so a row's tags fit and look as the widget's do.
struct ChipLineLayout {
    struct Part {
        QString text;
        // From the line's top left.
        QRect rect;
        bool operator==(const Part&) const = default;
    };

    // The shown chips, in item order.
    std::vector<Part> chips;
    // "+N" for the items left out; empty text when every item shows.
    Part count;

    // The first of `items` that fit in `width`, in the chip caption made from `font`.
    static ChipLineLayout fit(const QStringList& items, const QFont& font, int width);
    // The width the first `shown` items take, with the count of the rest when some are left.
    static int idealWidth(const QStringList& items, const QFont& font, int shown);
    // The line's height in the chip caption made from `font`.
    static int height(const QFont& font);

    int shownCount() const { return static_cast<int>(chips.size()); }
    // Draws the line with its top left at `origin`: chips on the quaternary fill in the primary
    // colour, the count in the secondary colour.
    void paint(QPainter& painter, const QPoint& origin, const QFont& font,
               const QPalette& palette) const;

    bool operator==(const ChipLineLayout&) const = default;
};

} // namespace orrindel::kit
