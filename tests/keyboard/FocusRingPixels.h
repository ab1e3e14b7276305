#pragma once

// What the keyboard focus changes in a widget's picture, judged against the kit's focus ring:
// every pixel it changes, but in the corners, is the ring's colour laid over what was there
// (wholly, or in part where the ring's edge is smoothed), and the ring shows wholly on each of the
// widget's four sides.
// And judged as a user sees it: how far the pixels it changes stand out from what was there.

#include "kit/ColorMath.h"

#include <QColor>
#include <QImage>
#include <QPoint>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

namespace orrindel::testing {

struct RingPixels {
    // Wholly covered pixels, plainly different from what was there, in the middle third of
    // each side: left, right, top, bottom.
    std::array<int, 4> sides{};
    // Changed pixels that are not the ring over what was there.
    int foreign = 0;
    int changed = 0;

    bool shown() const {
        return foreign == 0 &&
               std::all_of(sides.begin(), sides.end(), [](int n) { return n >= 2; });
    }
    std::string describe() const {
        std::ostringstream out;
        out << changed << " pixels changed, " << foreign << " of them not the ring; wholly "
            << "covered on the left " << sides[0] << ", right " << sides[1] << ", top " << sides[2]
            << ", bottom " << sides[3];
        return out.str();
    }
};

// The corners of a picture, where rounded shapes are smoothed.
inline constexpr int kCorner = 8;

inline RingPixels ringPixels(const QImage& without, const QImage& with, const QColor& ring) {
    RingPixels found;
    const QImage a = without.convertToFormat(QImage::Format_ARGB32);
    const QImage b = with.convertToFormat(QImage::Format_ARGB32);
    const int w = a.width();
    const int h = a.height();
    const double alpha = ring.alphaF();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QColor before = a.pixelColor(x, y);
            const QColor after = b.pixelColor(x, y);
            const double from[3] = {before.redF(), before.greenF(), before.blueF()};
            const double to[3] = {after.redF(), after.greenF(), after.blueF()};
            const double over[3] = {ring.redF() * alpha + from[0] * (1 - alpha),
                                    ring.greenF() * alpha + from[1] * (1 - alpha),
                                    ring.blueF() * alpha + from[2] * (1 - alpha)};
            double moved = 0;
            for (int c = 0; c < 3; ++c)
                moved = std::max(moved, std::abs(to[c] - from[c]));
            if (moved <= 2.0 / 255)
                continue;
            ++found.changed;
            // Where along the way from what was there to the ring over it the pixel lies, and
            // how far off that way.
            double along = 0;
            double length = 0;
            for (int c = 0; c < 3; ++c) {
                along += (to[c] - from[c]) * (over[c] - from[c]);
                length += (over[c] - from[c]) * (over[c] - from[c]);
            }
            const double t = length > 0 ? along / length : 0;
            double off = 0;
            for (int c = 0; c < 3; ++c)
                off = std::max(off, std::abs(to[c] - (from[c] + t * (over[c] - from[c]))));
            if (length < 1e-6 || off > 6.0 / 255 || t < -0.05 || t > 1.05) {
                // Where the smoothed corners of two shapes meet (a border and the ring that takes
                // its place, a chip drawn over its ring), a pixel mixes more than the ring and what
                // was there.
                const bool corner =
                    (x < kCorner || x >= w - kCorner) && (y < kCorner || y >= h - kCorner);
                if (!corner)
                    ++found.foreign;
                continue;
            }
            // A ring pixel that barely differs from what was there is not seen.
            if (t < 0.9 || moved < 24.0 / 255)
                continue;
            const bool middleRow = y >= h / 3 && y < 2 * h / 3;
            const bool middleColumn = x >= w / 3 && x < 2 * w / 3;
            if (middleRow && x < w / 3)
                ++found.sides[0];
            if (middleRow && x >= 2 * w / 3)
                ++found.sides[1];
            if (middleColumn && y < h / 3)
                ++found.sides[2];
            if (middleColumn && y >= 2 * h / 3)
                ++found.sides[3];
        }
    return found;
}

// The pixels the focus changes whose colour contrasts at least 3:1 with the colour the same pixel
// has without the focus, where the mark lies just outside or just inside the control's edge (or a
// row's): WCAG 2's contrast ratio of relative luminances, the least a mark that is not text needs
// against what is around it. Counted on each of the four sides of what the focus changes (the
// control, or the row a list rings), as RingPixels counts the ring.
struct FocusContrast {
    static constexpr double kLeast = 3.0;
    std::array<int, 4> sides{};
    int changed = 0;
    int contrasting = 0;
    // The highest ratio of any changed pixel, and where it lies.
    double highest = 1;
    QPoint highestAt;

    // A mark all the way round that a user can make out.
    bool shown() const {
        return std::all_of(sides.begin(), sides.end(), [](int n) { return n >= 2; });
    }
    std::string describe() const {
        std::ostringstream out;
        out.precision(3);
        out << changed << " pixels changed, " << contrasting << " of them by at least " << kLeast
            << ":1 (on the left " << sides[0] << ", right " << sides[1] << ", top " << sides[2]
            << ", bottom " << sides[3] << "); the most by " << highest << ":1 at (" << highestAt.x()
            << ", " << highestAt.y() << ")";
        return out.str();
    }
};

inline double contrastOf(const QColor& a, const QColor& b) {
    return kit::ColorMath::contrastRatio(a.rgb() & 0xFFFFFF, b.rgb() & 0xFFFFFF);
}

// `counted` leaves out pixels (picture coordinates) that are not the control's to judge.
inline FocusContrast focusContrast(const QImage& without, const QImage& with,
                                   const std::function<bool(QPoint)>& counted = {}) {
    FocusContrast found;
    const QImage a = without.convertToFormat(QImage::Format_RGB32);
    const QImage b = with.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size())
        return found;
    const auto judged = [&](int x, int y) {
        return a.pixel(x, y) != b.pixel(x, y) && (!counted || counted(QPoint(x, y)));
    };
    QRect changed;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (judged(x, y))
                changed |= QRect(x, y, 1, 1);
    const int w = changed.width();
    const int h = changed.height();
    for (int y = changed.top(); y <= changed.bottom(); ++y)
        for (int x = changed.left(); x <= changed.right(); ++x) {
            if (!judged(x, y))
                continue;
            ++found.changed;
            const double ratio = contrastOf(a.pixelColor(x, y), b.pixelColor(x, y));
            if (ratio > found.highest) {
                found.highest = ratio;
                found.highestAt = QPoint(x, y);
            }
            if (ratio < FocusContrast::kLeast)
                continue;
            ++found.contrasting;
            const int across = x - changed.left();
            const int down = y - changed.top();
            const bool middleRow = down >= h / 3 && down < 2 * h / 3;
            const bool middleColumn = across >= w / 3 && across < 2 * w / 3;
            if (middleRow && across < w / 3)
                ++found.sides[0];
            if (middleRow && across >= 2 * w / 3)
                ++found.sides[1];
            if (middleColumn && down < h / 3)
                ++found.sides[2];
            if (middleColumn && down >= 2 * h / 3)
                ++found.sides[3];
        }
    return found;
}

} // namespace orrindel::testing
