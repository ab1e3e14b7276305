/*
 * Checks how a row of chips is fitted to a given width. The expected widths come from widthOf,
 * which adds up the chips' own ideal sizes, so the cases hold whatever font the desktop uses. The
 * parameterised cases offer such a width, give or take some pixels, and compare how many chips are
 * shown, their texts and the text of the count. The last test looks at the rectangles themselves.
 * A QApplication must exist before the tests run, since the font is read from it.
 */
#include "kit/ChipLineLayout.h"
#include "kit/Capsule.h"

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <numeric>
#include <ostream>

namespace orrindel::kit {
namespace {

const QStringList kSeven{"api", "prod", "billing", "eu-west", "rotated", "mobile", "third-party"};

// The rule, measured from the chips themselves: the first `shown` chips 4 pixels apart, then
// 4 pixels and "+N" when some are left out.
int widthOf(const QStringList& items, int shown) {
    const QFont caption = Capsule::captionFont(QApplication::font());
    int width = 0;
    for (int i = 0; i < shown; ++i)
        width += Capsule::idealSize(caption, items.at(i), false).width() + (i > 0 ? 4 : 0);
    // The count is measured with its real number, as its width depends on it: 3 shown of 7
    // measures "+4".
    const auto left = items.size() - shown;
    // The gap belongs between a chip and the count, so with no chip shown the count's width stands
    // alone.
    if (left > 0)
        width += (shown > 0 ? 4 : 0) +
                 QFontMetrics(caption).horizontalAdvance(QStringLiteral("+%1").arg(left));
    return width;
}

struct FitCase {
    const char* name;
    QStringList items;
    // The width offered: the width that holds `holds` chips and the count, plus `extra`.
    int holds;
    int extra;
    int shown;
    QString count;
    friend void PrintTo(const FitCase& fit, std::ostream* out) { *out << fit.name; }
};

class ChipLineFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(ChipLineFit, ShowsTheFirstItemsThatFitThenTheCountOfTheRest) {
    const FitCase& fit = GetParam();
    // A case may take away more than the whole width: with -1000 the line is offered 0 pixels, not
    // a negative width.
    const int width = std::max(0, widthOf(fit.items, fit.holds) + fit.extra);
    const ChipLineLayout layout = ChipLineLayout::fit(fit.items, QApplication::font(), width);
    // This must stop the test on a mismatch, because the loop below indexes the chips up to the
    // expected number.
    ASSERT_EQ(layout.shownCount(), fit.shown) << "in " << width;
    EXPECT_EQ(layout.count.text, fit.count);
    for (int i = 0; i < fit.shown; ++i)
        EXPECT_EQ(layout.chips[static_cast<std::size_t>(i)].text, fit.items.at(i));
    // Nothing reaches past the width (the count alone may, when there is no room even for it):
    // no chip is cut in half at the end.
    if (fit.items.isEmpty() || width < widthOf(fit.items, 0))
        return;
    const QFontMetrics caption(Capsule::captionFont(QApplication::font()));
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the edge just
    // after the chip.
    const int right = layout.count.text.isEmpty()
                          ? layout.chips.back().rect.right() + 1
                          : layout.count.rect.left() + caption.horizontalAdvance(layout.count.text);
    EXPECT_LE(right, width);
}

// Cases one pixel apart pin the limit. At exactly the width of all seven no count is needed; one
// pixel less drops "third-party", and "+1" then fits in the room that chip leaves.
INSTANTIATE_TEST_SUITE_P(
    Widths, ChipLineFit,
    ::testing::Values(FitCase{"ThreeOfSevenAndTheCount", kSeven, 3, 0, 3, "+4"},
                      FitCase{"OnePixelLessDropsAChip", kSeven, 3, -1, 2, "+5"},
                      FitCase{"FiveOfSeven", kSeven, 5, 0, 5, "+2"},
                      FitCase{"AllSevenWithoutACount", kSeven, 7, 0, 7, ""},
                      FitCase{"OnePixelShortOfAllGivesTheLastItsCount", kSeven, 7, -1, 6, "+1"},
                      FitCase{"TooNarrowForOneChip", kSeven, 0, 0, 0, "+7"},
                      FitCase{"NoRoomAtAll", kSeven, 0, -1000, 0, "+7"},
                      FitCase{"ALongTagAlone", {"a-tag-much-longer-than-the-line"}, 0, 2, 0, "+1"},
                      FitCase{"NoItems", {}, 0, 100, 0, ""}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(ChipLineLayout, ChipsStandFourPixelsApartWithTheCountAfterThem) {
    const QStringList items{"api", "prod", "billing"};
    const ChipLineLayout layout =
        ChipLineLayout::fit(items, QApplication::font(), widthOf(items, 2));
    ASSERT_EQ(layout.shownCount(), 2);
    EXPECT_EQ(layout.chips[0].rect.left(), 0);
    EXPECT_EQ(layout.chips[1].rect.left(), layout.chips[0].rect.right() + 1 + 4);
    // The count follows the last chip at the same distance as a next chip would: one past its last
    // pixel, plus 4.
    EXPECT_EQ(layout.count.rect.left(), layout.chips[1].rect.right() + 1 + 4);
    EXPECT_EQ(layout.count.text, "+1");
    const int height = ChipLineLayout::height(QApplication::font());
    for (const auto& chip : layout.chips)
        EXPECT_EQ(chip.rect.height(), height);
}

} // namespace
} // namespace orrindel::kit
