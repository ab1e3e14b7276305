/*
 * Lays out children from left to right and wraps them onto new lines, like words in a paragraph.
 * breakLines() decides the wrapping for both sizeThatFits(), which measures, and place(), which
 * positions, so the reported height and the real arrangement agree as long as both get the same
 * sizes and width. The QLayout overrides feed them the size hints of the items that aren't empty.
 */
#include "app/editor/FlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orrindel {

FlowLayout::FlowLayout(double spacing, double lineSpacing, QWidget* parent)
    : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // Deleting an item leaves its widget alone; widgets belong to their parent.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::clear() {
    while (QLayoutItem* item = takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Gone at once for the eye, the keyboard and screen readers; deleted once safe.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

// With widths 40, 50 and 30, spacing 8 and a maximum of 100, the first two take 98 and the third
// would reach 136, so it starts a second line. An item wider than the maximum gets a line to
// itself, because an empty line accepts whatever comes first.
std::vector<FlowLayout::Line> FlowLayout::breakLines(const std::vector<QSizeF>& sizes,
                                                     double maxWidth, double spacing) {
    std::vector<Line> lines;
    Line current;
    for (int index = 0; index < static_cast<int>(sizes.size()); ++index) {
        const QSizeF size = sizes[static_cast<std::size_t>(index)];
        const bool empty = current.indices.empty();
        const double candidate = empty ? size.width() : current.width + spacing + size.width();
        if (candidate > maxWidth && !empty) {
            lines.push_back(std::move(current));
            // The move leaves the old width and height behind, which would otherwise count towards
            // the next line.
            current = Line{};
        }
        current.width =
            current.indices.empty() ? size.width() : current.width + spacing + size.width();
        current.indices.push_back(index);
        current.height = std::max(current.height, size.height());
    }
    if (!current.indices.empty())
        lines.push_back(std::move(current));
    return lines;
}

QSizeF FlowLayout::sizeThatFits(const std::vector<QSizeF>& sizes, std::optional<double> width,
                                double spacing, double lineSpacing) {
    // Without a width nothing wraps, and the result is the size of a single line.
    const double maxWidth = width.value_or(std::numeric_limits<double>::infinity());
    const auto lines = breakLines(sizes, maxWidth, spacing);
    if (lines.empty())
        return {0, 0};
    double widest = 0;
    // Spacing lies only between lines; the subtraction can't wrap around because the empty case
    // has already returned.
    double height = lineSpacing * static_cast<double>(lines.size() - 1);
    for (const Line& line : lines) {
        widest = std::max(widest, line.width);
        height += line.height;
    }
    if (width)
        widest = std::min(widest, *width);
    return {widest, height};
}

std::vector<QPointF> FlowLayout::place(const std::vector<QSizeF>& sizes, const QRectF& bounds,
                                       double spacing, double lineSpacing) {
    std::vector<QPointF> corners(sizes.size());
    double y = bounds.top();
    for (const Line& line : breakLines(sizes, bounds.width(), spacing)) {
        double x = bounds.left();
        for (int index : line.indices) {
            const QSizeF size = sizes[static_cast<std::size_t>(index)];
            // Centres each item in its line: one 10 high in a line of 20 sits 5 lower than the
            // line's top.
            corners[static_cast<std::size_t>(index)] =
                QPointF(x, y + (line.height - size.height()) / 2);
            x += size.width() + spacing;
        }
        y += line.height + lineSpacing;
    }
    return corners;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// Ownership passes to the caller. The null past the end is what stops the loops in clear() and the
// destructor.
QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

// Items with hidden widgets count as empty, so they leave neither a gap nor doubled spacing.
std::vector<QLayoutItem*> FlowLayout::shownItems() const {
    std::vector<QLayoutItem*> shown;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty())
            shown.push_back(item);
    return shown;
}

std::vector<QSizeF> FlowLayout::idealSizes(const std::vector<QLayoutItem*>& items) {
    std::vector<QSizeF> sizes;
    sizes.reserve(items.size());
    for (QLayoutItem* item : items)
        sizes.emplace_back(item->sizeHint());
    return sizes;
}

QSize FlowLayout::sizeHint() const {
    const QSizeF size =
        sizeThatFits(idealSizes(shownItems()), std::nullopt, spacing_, lineSpacing_);
    // Rounds up so that a fractional size isn't cut off.
    return QSize(static_cast<int>(std::ceil(size.width())),
                 static_cast<int>(std::ceil(size.height())));
}

QSize FlowLayout::minimumSize() const {
    // Narrow enough to wrap down to one child a line.
    double widest = 0;
    for (const QSizeF& size : idealSizes(shownItems()))
        widest = std::max(widest, size.width());
    const int width = static_cast<int>(std::ceil(widest));
    // The height belongs to this narrowest width, where wrapping makes the layout tallest.
    return QSize(width, heightForWidth(width));
}

int FlowLayout::heightForWidth(int width) const {
    const QSizeF size =
        sizeThatFits(idealSizes(shownItems()), static_cast<double>(width), spacing_, lineSpacing_);
    return static_cast<int>(std::ceil(size.height()));
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const auto items = shownItems();
    const auto sizes = idealSizes(items);
    const auto corners = place(sizes, QRectF(contentsRect()), spacing_, lineSpacing_);
    // `items`, `sizes` and `corners` share their indices, as all three come from the same filtered
    // list.
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]->setGeometry(QRectF(corners[i], sizes[i]).toAlignedRect());
}

} // namespace orrindel
