/*
 * Checks small display widgets: chips and the line that holds them, badges, empty states, banners,
 * and the rule for hiding list separators. Some tests ask a widget for its texts, colours or
 * buttons, while others grab it as an image and compare a pixel with a blend worked out by hand.
 * Widgets whose colours are tested sit in a parent window, so that a palette or accent set there
 * reaches them. One test changes the palette of the whole application and has to put it back.
 */
#include "kit/Badge.h"
#include "kit/Chip.h"
#include "kit/ChipLine.h"
#include "kit/DynamicColor.h"
#include "kit/EmptyState.h"
#include "kit/Environment.h"
#include "kit/InlineBanner.h"
#include "kit/ListSeparators.h"
#include "kit/SymbolView.h"
#include "tests/kit/Palettes.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orrindel::kit {
namespace {

const QStringList kFive{"api", "prod", "billing", "eu-west", "rotated"};

// The width that holds exactly the first `shown` chips and the count of the rest.
int widthFor(const ChipLine& line, int shown) {
    // Trying widths upward from 1 finds the narrowest fit without knowing the font's measurements.
    // The bound of 2000 keeps the search finite, and -1 says that no width gave this number.
    for (int width = 1; width < 2000; ++width) {
        if (line.fittingCount(width) == shown)
            return width;
    }
    return -1;
}

TEST(ChipLine, FiveChipsInAWidthForThreeShowThreeAndTheCount) {
    ChipLine line(kFive, "Tags");
    const int width = widthFor(line, 3);
    ASSERT_GT(width, 0);
    line.resize(width, line.sizeHint().height());
    EXPECT_EQ(line.visibleCount(), 3);
    EXPECT_EQ(line.countText(), "+2");
}

TEST(ChipLine, WideningShowsMoreUntilAllFitWithoutACount) {
    ChipLine line(kFive, "Tags");
    line.resize(widthFor(line, 4), 20);
    EXPECT_EQ(line.visibleCount(), 4);
    EXPECT_EQ(line.countText(), "+1");
    // The line's preferred width is expected to hold all five chips, so the count has to
    // disappear.
    line.resize(line.sizeHint().width(), 20);
    EXPECT_EQ(line.visibleCount(), 5);
    EXPECT_EQ(line.countText(), "");
}

TEST(ChipLine, TooNarrowForOneChipShowsOnlyTheCountOfAll) {
    ChipLine line(kFive, "Tags");
    // Five pixels cannot hold a chip, yet the count must still stand for all five items.
    line.resize(5, 20);
    EXPECT_EQ(line.visibleCount(), 0);
    EXPECT_EQ(line.countText(), "+5");
}

TEST(ChipLine, ReadsAsOneElementWithItsLabelAndItems) {
    EXPECT_EQ(ChipLine({"api", "prod"}, "Tags").accessibleName(), "Tags: api, prod");
    ChipLine empty({}, "Tags");
    EXPECT_EQ(empty.accessibleName(), "Tags: ");
    empty.resize(100, 20);
    EXPECT_EQ(empty.visibleCount(), 0);
    EXPECT_EQ(empty.countText(), "");
    // With no items there is nothing to show, so neither a chip nor a count may exist as a child
    // widget.
    EXPECT_TRUE(empty.findChildren<QWidget*>().isEmpty());
}

TEST(Chip, RemoveButtonOnlyWithARemoveAction) {
    Chip plain("api", false);
    EXPECT_EQ(plain.removeButton(), nullptr);
    int removed = 0;
    Chip removable("api", false, [&] { ++removed; });
    ASSERT_NE(removable.removeButton(), nullptr);
    EXPECT_EQ(removable.removeButton()->accessibleName(), "Remove api");
    // click() runs the connected action before it returns, so the counter can be checked on the
    // next line.
    removable.removeButton()->click();
    EXPECT_EQ(removed, 1);
}

TEST(Chip, SelectedOnTheSystemAccentTakesTheDesktopAccentAndItsOnFillText) {
    QWidget window;
    QPalette palette = testing::lightPalette();
    Chip chip("api", true, {}, &window);
    // A pale desktop accent needs dark text; a strong one white.
    for (auto [accent, text] : {std::pair{0x9A9CFFu, 0x1D1D1Fu}, std::pair{0x007AFFu, 0xFFFFFFu}}) {
        palette.setColor(QPalette::Highlight, colorFromHex(accent));
        // The accent goes into the application's palette rather than the window's, because this
        // test is about the accent of the desktop. The same chip is asked again after the change,
        // so its colours have to follow it.
        QApplication::setPalette(palette);
        EXPECT_EQ(hexRGB(chip.fillColor()), accent);
        EXPECT_EQ(hexRGB(chip.foregroundColor()), text);
    }
    // The application's palette outlives this test; left changed, it would give later tests the
    // strong blue accent.
    QApplication::setPalette(testing::lightPalette());
}

TEST(Chip, NeverSqueezed) {
    Chip chip("a-very-long-tag-that-stays-on-one-line", false);
    // A fixed policy keeps a layout from squeezing or stretching the chip, and the minimum equal
    // to the preferred size keeps a narrow parent from shortening its text.
    EXPECT_EQ(chip.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(chip.minimumSizeHint(), chip.sizeHint());
}

TEST(Badge, KindColoursInLightAndDark) {
    using Kind = Badge::Kind;
    // The colours expected for a kind, first on the light palette and then on the dark one.
    const std::tuple<Kind, std::uint32_t, std::uint32_t> table[] = {
        {Kind::success, 0x1E7B34, 0x5FD47A},
        {Kind::warning, 0x8A5300, 0xFFC266},
        {Kind::danger, 0xC62828, 0xFF6B60},
    };
    for (const auto& [kind, light, dark] : table) {
        QWidget window;
        window.setPalette(testing::lightPalette());
        Badge badge("Text", kind, &window);
        EXPECT_EQ(hexRGB(badge.kindColor()), light);
        // The badge already exists when the palette changes, so a colour worked out once in its
        // constructor would fail here.
        window.setPalette(testing::darkPalette());
        EXPECT_EQ(hexRGB(badge.kindColor()), dark);
    }
}

TEST(Badge, DangerCapsuleIsTheDangerTextColourAtFifteenPercent) {
    QWidget window;
    window.setPalette(testing::lightPalette());
    Badge badge("Failed", Badge::Kind::danger, &window);
    badge.resize(badge.sizeHint());
    const QImage image = badge.grab().toImage();
    // Just inside the capsule's left end, clear of the text: 15 % red over the window colour.
    const QColor window_ = testing::lightPalette().color(QPalette::Window);
    const QColor pixel = image.pixelColor(image.width() - 4, image.height() / 2);
    // The usual mix of a translucent colour over an opaque one. For example 198 over 236 gives
    // 29.7 + 200.6, rounded to 230. The checks allow a difference of 2 for rounding while
    // painting.
    auto blend = [](int over, int under) { return qRound(over * 0.15 + under * 0.85); };
    EXPECT_NEAR(pixel.red(), blend(0xC6, window_.red()), 2);
    EXPECT_NEAR(pixel.green(), blend(0x28, window_.green()), 2);
}

TEST(EmptyState, ButtonOnlyWithBothTitleAndAction) {
    EXPECT_NE(EmptyState("T", "key", std::nullopt, QString("Add"), [] {}).actionButton(), nullptr);
    // The empty braces make an action that holds no function, which counts as no action even
    // though a title is given.
    EXPECT_EQ(EmptyState("T", "key", std::nullopt, QString("Add"), {}).actionButton(), nullptr);
    EXPECT_EQ(EmptyState("T", "key", std::nullopt, std::nullopt, [] {}).actionButton(), nullptr);
    EXPECT_EQ(EmptyState("T", "key").messageLabel(), nullptr);
    EXPECT_EQ(EmptyState("T", "key", QString("Message")).messageLabel()->text(), "Message");
}

TEST(EmptyState, SymbolFollowsTheAccent) {
    QWidget window;
    window.setPalette(testing::lightPalette());
    // The window owns the widget and deletes it, so it is made with new and never deleted here.
    auto* empty = new EmptyState("T", "key", std::nullopt, std::nullopt, {}, &window);
    setAccent(&window, Accent::ember());
    EXPECT_EQ(hexRGB(empty->symbol()->currentColor()), 0xB4500Eu);
    // A second accent shows that the symbol follows later changes and not just the first one.
    setAccent(&window, Accent::tide());
    EXPECT_EQ(hexRGB(empty->symbol()->currentColor()), 0x0E7C7Bu);
}

TEST(InlineBanner, ErrorInDarkShowsItsColourOnSymbolAndBackground) {
    QWidget window;
    window.setPalette(testing::darkPalette());
    auto* banner =
        new InlineBanner(InlineBanner::Kind::error, "Could not read", std::nullopt, {}, &window);
    banner->resize(300, 60);
    EXPECT_EQ(InlineBanner::symbolName(InlineBanner::Kind::error), "xmark.octagon.fill");
    EXPECT_EQ(hexRGB(banner->symbol()->currentColor()), 0xFF6B60u);
    const QImage image = banner->grab().toImage();
    // The sample lies near the bottom right corner, away from the symbol at the start, so that the
    // background alone is measured: 10 % of the error colour over the window's colour. For green
    // that is 10.7 plus nine tenths of the window's green.
    const QColor pixel = image.pixelColor(image.width() - 6, image.height() - 6);
    const QColor under = testing::darkPalette().color(QPalette::Window);
    EXPECT_NEAR(pixel.red(), qRound(0xFF * 0.1 + under.red() * 0.9), 2);
    EXPECT_NEAR(pixel.green(), qRound(0x6B * 0.1 + under.green() * 0.9), 2);
}

TEST(InlineBanner, ButtonOnlyWithBothTitleAndActionAndItRuns) {
    int runs = 0;
    InlineBanner with(InlineBanner::Kind::warning, "M", QString("Fix"), [&] { ++runs; });
    ASSERT_NE(with.actionButton(), nullptr);
    with.actionButton()->click();
    EXPECT_EQ(runs, 1);
    // Here the title is given without an action, so a button would have nothing to run.
    EXPECT_EQ(InlineBanner(InlineBanner::Kind::info, "M", QString("Fix")).actionButton(), nullptr);
}

TEST(InlineBanner, ALongMessageWrapsAndTheBannerGrows) {
    const QString longText = QString("word ").repeated(60);
    InlineBanner banner(InlineBanner::Kind::info, longText);
    ASSERT_TRUE(banner.hasHeightForWidth());
    // The same 60 words need more lines at 240 pixels than at 900, so the narrower banner must ask
    // for more height.
    EXPECT_GT(banner.heightForWidth(240), banner.heightForWidth(900));
    EXPECT_TRUE(banner.messageLabel()->wordWrap());
}

TEST(ListSeparators, HiddenAroundHighlightedRows) {
    const std::vector<char> order{'a', 'b', 'c', 'd'};
    // Pairs of highlighted rows and the rows whose separator is hidden. A separator goes with the
    // row above it, so highlighting c hides those of b and c. The first row has none above it, so
    // a hides just its own. Neighbours b and c share the line between them, and z, which is not in
    // the list, hides nothing.
    const std::pair<std::set<char>, std::set<char>> table[] = {
        {{'c'}, {'b', 'c'}}, {{'a'}, {'a'}}, {{'b', 'c'}, {'a', 'b', 'c'}}, {{'z'}, {}}, {{}, {}},
    };
    for (const auto& [highlighted, hidden] : table)
        EXPECT_EQ(ListSeparators::hiddenSeparators(order, highlighted), hidden);
}

} // namespace
} // namespace orrindel::kit
