// The flow layout's line breaking, size and placement, on ideal sizes and on real widgets.

#include "app/editor/FlowLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orrindel {
namespace {

// Checks the layout from the inside out: first the pure functions that break lines, measure and
// place bare sizes, then a real layout holding widgets, which must come to the same numbers. The
// same three widths, 30, 40 and 50 with gaps of 4, run through most cases, so results can be
// compared between tests.
std::vector<QSizeF> widths(std::initializer_list<double> list, double height = 20) {
    std::vector<QSizeF> sizes;
    for (double w : list)
        sizes.emplace_back(w, height);
    return sizes;
}

std::vector<std::vector<int>> lineIndices(const std::vector<FlowLayout::Line>& lines) {
    std::vector<std::vector<int>> indices;
    for (const auto& line : lines)
        indices.push_back(line.indices);
    return indices;
}

TEST(FlowLayout, SizesAndLinesForProposedWidths) {
    struct Case {
        const char* what;
        std::vector<QSizeF> sizes;
        std::optional<double> width;
        std::vector<std::vector<int>> lines;
        QSizeF size;
    };
    // Two children need 30 + 4 + 40 = 74, and a third makes it 128. So 74 and 80 both break after
    // the second, and 73 puts each child on its own line: 3 x 20 + 2 x 4 = 68 high. A child wider
    // than the proposal is reported at the proposed 100, not at 120.
    const Case cases[] = {
        {"no children", {}, 80.0, {}, {0, 0}},
        {"wraps the third", widths({30, 40, 50}), 80.0, {{0, 1}, {2}}, {74, 44}},
        {"exact fit stays on the line", widths({30, 40, 50}), 74.0, {{0, 1}, {2}}, {74, 44}},
        {"one pixel short wraps", widths({30, 40, 50}), 73.0, {{0}, {1}, {2}}, {50, 68}},
        {"a wide child sticks out", widths({120}), 100.0, {{0}}, {100, 20}},
        {"no width: one line", widths({30, 40, 50}), std::nullopt, {{0, 1, 2}}, {128, 20}},
    };
    for (const auto& c : cases) {
        // breakLines() needs a number, so no proposed width is passed as one too large to ever
        // wrap.
        const auto lines = FlowLayout::breakLines(c.sizes, c.width.value_or(1e9), 4);
        EXPECT_EQ(lineIndices(lines), c.lines) << c.what;
        EXPECT_EQ(FlowLayout::sizeThatFits(c.sizes, c.width, 4, 4), c.size) << c.what;
    }
}

TEST(FlowLayout, PlacesChildrenLeftAlignedAndCentredInTheirLine) {
    const std::vector<QSizeF> sizes = {{30, 10}, {40, 20}, {50, 20}};
    // The second child starts at 10 + 30 + 4 = 44. The second line starts at 5 + 20 + 4 = 29.
    const auto corners = FlowLayout::place(sizes, QRectF(10, 5, 80, 100), 4, 4);
    ASSERT_EQ(corners.size(), 3u);
    EXPECT_EQ(corners[0], QPointF(10, 10)); // 5 below the line's top: centred in 20
    EXPECT_EQ(corners[1], QPointF(44, 5));
    EXPECT_EQ(corners[2], QPointF(10, 29));

    const auto wide = FlowLayout::place({{120, 20}}, QRectF(0, 0, 100, 20), 4, 4);
    EXPECT_EQ(wide[0], QPointF(0, 0));
}

TEST(FlowLayout, WrapsWidgetsAndReportsItsHeightForAWidth) {
    QWidget host;
    auto* flow = new FlowLayout(4, 4, &host);
    for (int w : {30, 40, 50}) {
        auto* child = new QWidget;
        child->setFixedSize(w, 20);
        flow->addWidget(child);
    }
    EXPECT_EQ(flow->heightForWidth(80), 44);
    EXPECT_EQ(flow->heightForWidth(200), 20);
    EXPECT_EQ(flow->minimumSize().width(), 50);
    // The host is never shown, so the geometry is set by hand to make the layout place its
    // children.
    flow->setGeometry(QRect(0, 0, 80, 44));
    EXPECT_EQ(flow->itemAt(2)->widget()->geometry(), QRect(0, 24, 50, 20));
    EXPECT_EQ(flow->itemAt(1)->widget()->geometry(), QRect(34, 0, 40, 20));
}

} // namespace
} // namespace orrindel
