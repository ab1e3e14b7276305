/*
 * Chooses a ring colour that stands out from its surroundings and draws the ring outside or inside
 * a shape. color() gathers the window's usual surfaces and colorOver() the given fills; both
 * flatten translucent colours first, since contrast is computed on opaque ones. contrasting() then
 * moves the accent's fill toward black or white until the least contrast is enough.
 */
#include "kit/FocusRing.h"

#include "kit/ColorMath.h"
#include "kit/DynamicColor.h"
#include "kit/Environment.h"
#include "kit/RoundedShape.h"
#include "kit/SemanticColor.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace orrindel::kit::FocusRing {

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// `color` as it shows over `below`.
std::uint32_t laidOver(const QColor& color, const QColor& below) {
    return ColorMath::mixColor(hexRGB(color), hexRGB(below), color.alphaF());
}

double leastContrast(std::uint32_t color, const std::vector<std::uint32_t>& backgrounds) {
    // 21 is the highest ratio there is, black on white, so any background can only lower it. An
    // empty list yields 21 and leaves the accent unchanged.
    double least = 21;
    for (std::uint32_t background : backgrounds)
        least = std::min(least, ColorMath::contrastRatio(color, background));
    return least;
}

QColor contrasting(const QWidget* widget, const std::vector<std::uint32_t>& backgrounds,
                   bool darker) {
    std::uint32_t ring = hexRGB(accentOf(widget).fill().resolve(widget));
    // Whole steps of 0.05, counted so twenty of them reach exactly black or white.
    const std::uint32_t target = darker ? kBlack : kWhite;
    const std::uint32_t highlight = ring;
    // Each step mixes from the original highlight, not from the last result, so step 3 is 15
    // percent of the target. An accent that already has enough contrast skips the loop. After step
    // 20 the target itself is returned, whatever its contrast.
    for (int step = 1; step <= 20 && leastContrast(ring, backgrounds) < kLeastContrast; ++step)
        ring = ColorMath::mixColor(target, highlight, step * 0.05);
    return colorFromHex(ring);
}

} // namespace

QColor color(const QWidget* widget) {
    const QPalette& palette = widget->palette();
    const QColor window = palette.color(QPalette::Window);
    const QColor base = palette.color(QPalette::Base);
    const std::vector<std::uint32_t> surfaces{
        hexRGB(window),
        hexRGB(base),
        hexRGB(palette.color(QPalette::Button)),
        laidOver(SemanticColor::quaternaryFill(palette), window),
        laidOver(SemanticColor::separator(palette), base),
        laidOver(SemanticColor::separator(palette), window),
    };
    return contrasting(widget, surfaces, !isDark(palette));
}

QColor colorOver(const QWidget* widget, std::initializer_list<QColor> under) {
    const QColor window = widget->palette().color(QPalette::Window);
    std::vector<std::uint32_t> fills;
    for (const QColor& each : under)
        fills.push_back(laidOver(each, window));
    // Over a white fill black has contrast 21 and white 1, so the ring goes darker; a tie goes
    // darker too.
    const bool darker = leastContrast(kBlack, fills) >= leastContrast(kWhite, fills);
    return contrasting(widget, fills, darker);
}

QRectF shapeInsideMargin(const QWidget* widget) {
    return QRectF(widget->rect()).adjusted(kWidth, kWidth, -kWidth, -kWidth);
}

void paintAround(QPainter& painter, const QRectF& shape, qreal radius, const QWidget* widget) {
    // A pen is centred on its path. With a width of 2 the path lies 1 pixel outside the shape, so
    // the line covers 0 to 2 pixels beyond it, and a radius of 7 becomes 8 to stay parallel.
    const qreal half = kWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(widget), kWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape.adjusted(-half, -half, half, half), radius + half, radius + half);
    painter.restore();
}

void paintInside(QPainter& painter, const QRectF& shape, qreal radius, const QWidget* widget,
                 std::initializer_list<QColor> under) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    RoundedShape::strokeInside(painter, shape, radius,
                               under.size() == 0 ? color(widget) : colorOver(widget, under),
                               kWidth);
    painter.restore();
}

} // namespace orrindel::kit::FocusRing
