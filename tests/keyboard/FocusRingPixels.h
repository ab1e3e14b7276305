#pragma once

// What the keyboard focus changes in a widget's picture, judged against the kit's focus ring:
// every pixel it changes is the ring's colour laid over what was there (wholly, or in part where
// the ring's edge is smoothed), and the ring shows wholly on each of the widget's four sides.

#include <QColor>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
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

} // namespace orrindel::testing
