// The chosen design's ring, in pixels: a rounded rectangle of radius 7 stroked just inside the
// design's edge with a 2-pixel line in the accent's tint, in light and dark windows and for the
// desktop's own accent.

#include "app/common/AppIconPicker.h"
#include "kit/Environment.h"
#include "kit/FocusRing.h"
#include "kit/RoundedShape.h"
#include "tests/kit/Palettes.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace orrindel::testing {
namespace {

struct RingCase {
    const char* what;
    kit::Accent accent;
    bool dark;
    // The tint the ring is drawn in; for the desktop's accent, the desktop's highlight.
    std::optional<QColor> tint;
};

// The largest difference of one colour channel between the two pictures, and where it is.
struct Difference {
    int channel = 0;
    QPoint at;
};

Difference largestDifference(const QImage& a, const QImage& b) {
    Difference largest;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            const int d = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                    std::abs(p.blue() - q.blue())});
            if (d > largest.channel)
                largest = {d, QPoint(x, y)};
        }
    return largest;
}

TEST(AppIconPicker, TheChosenDesignsRingIsARadius7LineInTheAccentsTint) {
    const RingCase cases[] = {
        {"ember, light", kit::Accent::ember(), false, QColor(0xB4500E)},
        // In a dark window the tint is the dark fill, not the lighter text colour.
        {"ember, dark", kit::Accent::ember(), true, QColor(0xB95C1F)},
        {"starlight, dark", kit::Accent::starlight(), true, QColor(0x6366EB)},
        {"system, light", kit::Accent::system(), false, std::nullopt},
        {"system, dark", kit::Accent::system(), true, std::nullopt},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.setPalette(c.dark ? darkPalette() : lightPalette());
        kit::setAccent(&window, c.accent);
        auto* layout = new QHBoxLayout(&window);
        auto* cell = new AppIconCell(AppIcon::ember);
        layout->addWidget(cell);
        const QColor tint = c.tint.value_or(
            QApplication::palette(cell).color(QPalette::Active, QPalette::Highlight));

        cell->setChecked(false);
        QImage expected = cell->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        cell->setChecked(true);
        const QImage chosen = cell->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(chosen.size(), expected.size());

        // The design without its ring, with the ring the design asks for drawn over it.
        const auto margin = static_cast<int>(kit::FocusRing::kWidth);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        kit::RoundedShape::strokeInside(
            painter, QRectF(expected.rect().marginsRemoved({margin, margin, margin, margin})), 7,
            tint, 2);
        painter.end();

        const Difference difference = largestDifference(chosen, expected);
        EXPECT_LE(difference.channel, 2)
            << "at " << difference.at.x() << "," << difference.at.y() << ": drawn "
            << chosen.pixelColor(difference.at).name().toStdString() << ", expected "
            << expected.pixelColor(difference.at).name().toStdString();
        // The middle of the left edge is the tint itself.
        EXPECT_EQ(chosen.pixelColor(margin, chosen.height() / 2).name().toStdString(),
                  tint.name().toStdString());
    }
}

} // namespace
} // namespace orrindel::testing
