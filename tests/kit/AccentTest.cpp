/*
 * Checks how accent colours are computed, chosen, stored and spread to widgets. The first tests
 * work on plain colour values: contrast, mixing, the presets and how they resolve for a light or
 * dark appearance. The later ones store a choice in a temporary settings file and let a CorvoTheme
 * carry it to windows, reading the result back through accentOf() and the palette's highlight.
 * Expected colours are written out as numbers, so changing a preset or the mixing rule means
 * changing them here as well.
 */
#include "kit/Accent.h"
#include "kit/AccentStore.h"
#include "kit/ColorMath.h"
#include "kit/CorvoTheme.h"
#include "kit/Environment.h"
#include "tests/kit/Palettes.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace orrindel::kit {
namespace {

// One accent, the appearance it is text in, and the colour it should end up as.
struct LegibleCase {
    std::uint32_t accent;
    bool dark;
    std::uint32_t expected;
};

TEST(ColorMath, LegibleTextRuleMixesTowardTheTargetUntilLegible) {
    // The expected values fit steps of 5% of the way from the original accent to the target,
    // rounded per channel. For 0x007AFF on light, two steps leave 90%: 0x7A is 122, giving 109.8
    // and so 110 (0x6E), and 0xFF gives 229.5 and so 230 (0xE6).
    const LegibleCase cases[] = {
        {0x5B5EEA, false, 0x5B5EEA}, // already legible on white
        {0x5B5EEA, true, 0x7C7EEE},  // four steps toward white
        {0x007AFF, false, 0x006EE6}, // two steps toward black
        {0x007AFF, true, 0x1A87FF},  // two steps toward white
        {0xFFFFFF, false, 0x737373}, // eleven steps
        {0x000000, true, 0x8C8C8C},  // eleven steps
    };
    for (const LegibleCase& c : cases) {
        EXPECT_EQ(ColorMath::legibleAccent(c.accent, c.dark), c.expected)
            << std::hex << c.accent << (c.dark ? " dark" : " light");
    }
}

TEST(ColorMath, LegibleTextRuleLiftsTheBackgroundColourItself) {
    // The background colour itself mixes toward white until it stands out.
    EXPECT_GE(ColorMath::contrastRatio(ColorMath::legibleAccent(0x1E1E1E, true), 0x1E1E1E), 4.5);
}

TEST(ColorMath, OnFillIsWhiteOnlyAtContrastThreeOrMore) {
    // White on 0x9A9CFF has a contrast of about 2.5, so the dark text colour is taken; on 0x007AFF
    // it is about 4.0 and white stays.
    EXPECT_EQ(ColorMath::onFill(0x9A9CFF), 0x1D1D1Fu);
    EXPECT_EQ(ColorMath::onFill(0x007AFF), 0xFFFFFFu);
}

TEST(ColorMath, MixRoundsHalvesAwayFromZero) {
    // 255 * 0.5 = 127.5 rounds up to 128.
    EXPECT_EQ(ColorMath::mixColor(0xFFFFFF, 0x000000, 0.5), 0x808080u);
}

TEST(Accent, PresetsInOrderWithTheirColours) {
    const auto& presets = Accent::presets();
    ASSERT_EQ(presets.size(), 7u);
    QStringList ids;
    for (const Accent& a : presets)
        ids << a.id;
    EXPECT_EQ(ids, QStringList(
                       {"system", "starlight", "sapphire", "tide", "bloom", "ember", "graphite"}));
    EXPECT_EQ(Accent::ember().darkTextHex, 0xF2955Au);
    // The system accent has no fill of its own, which leaves the desktop's accent to supply it.
    EXPECT_FALSE(Accent::system().fillHex);
}

TEST(Accent, EmberColoursInLightAndDark) {
    const Appearance light{.dark = false, .systemAccent = 0x007AFF};
    const Appearance dark{.dark = true, .systemAccent = 0x007AFF};
    const Accent& ember = Accent::ember();
    EXPECT_EQ(hexRGB(ember.text().resolve(light)), 0xB4500Eu);
    EXPECT_EQ(hexRGB(ember.text().resolve(dark)), 0xF2955Au);
    // The wash runs opposite to the text: in light it is the colour the text has in dark.
    EXPECT_EQ(hexRGB(ember.wash().resolve(light)), 0xF2955Au);
    EXPECT_EQ(hexRGB(ember.wash().resolve(dark)), 0xB95C1Fu);
    EXPECT_EQ(hexRGB(ember.onFill().resolve(light)), 0xFFFFFFu);
    EXPECT_EQ(hexRGB(ember.onFill().resolve(dark)), 0xFFFFFFu);
}

TEST(Accent, SystemAccentColoursFollowTheDesktopAccent) {
    const Accent& system = Accent::system();
    const Appearance light{.dark = false, .systemAccent = 0x007AFF};
    const Appearance dark{.dark = true, .systemAccent = 0x007AFF};
    EXPECT_EQ(hexRGB(system.fill().resolve(light)), 0x007AFFu);
    EXPECT_EQ(hexRGB(system.text().resolve(light)), 0x006EE6u);
    EXPECT_EQ(hexRGB(system.text().resolve(dark)), 0x1A87FFu);
    EXPECT_EQ(hexRGB(system.onFill().resolve(light)), 0xFFFFFFu);
    // The text on the fill is worked out from the desktop's accent, so a pale one turns it dark.
    EXPECT_EQ(hexRGB(system.onFill().resolve({.dark = false, .systemAccent = 0x9A9CFF})),
              0x1D1D1Fu);
    EXPECT_EQ(hexRGB(system.wash().resolve(dark)), 0x007AFFu);
    EXPECT_EQ(hexRGB(system.wash().resolve(light)), ColorMath::legibleAccent(0x007AFF, true));
}

TEST(Accent, AFillWithoutADarkFillUsesTheDesktopAccent) {
    // The light fill 0x123456 is passed over even in the light appearance: without its dark
    // partner the pair doesn't count.
    const Accent custom{"custom", "Custom", 0x123456, std::nullopt, 0x654321};
    EXPECT_EQ(hexRGB(custom.fill().resolve({.dark = false, .systemAccent = 0x007AFF})), 0x007AFFu);
}

TEST(DynamicColor, VariantsAreExactAndOpaque) {
    const QColor c = DynamicColor{0x1E7B34, 0x5FD47A}.resolve(false);
    EXPECT_EQ(c.red(), 30);
    EXPECT_EQ(c.green(), 123);
    EXPECT_EQ(c.blue(), 52);
    EXPECT_EQ(c.alpha(), 255);
}

// The border lies between the greys 127 and 128: 127 still counts as dark, 128 as light.
TEST(DynamicColor, DarknessFollowsTheWindowColour) {
    EXPECT_FALSE(isDark(testing::lightPalette()));
    EXPECT_TRUE(isDark(testing::darkPalette()));
    QPalette edge;
    edge.setColor(QPalette::Window, QColor(127, 127, 127));
    EXPECT_TRUE(isDark(edge));
    edge.setColor(QPalette::Window, QColor(128, 128, 128));
    EXPECT_FALSE(isDark(edge));
}

// The order of the fields matters: the settings need the folder's path and the store needs the
// settings. They go in reverse, so the settings write their file before the folder is removed.
class AccentStoreTest : public ::testing::Test {
  protected:
    QTemporaryDir folder;
    QSettings settings{folder.filePath("settings.ini"), QSettings::IniFormat};
    AccentStore store{settings};
};

TEST_F(AccentStoreTest, ABogusStoredAccentReadsAsTheFallbackAndStaysStored) {
    settings.setValue(AccentStore::key, "bogus");
    CorvoTheme theme(store, Accent::starlight());
    QWidget window;
    theme.apply(&window);
    EXPECT_EQ(theme.accent(), Accent::starlight());
    EXPECT_EQ(accentOf(&window), Accent::starlight());
    // Falling back must not write to the settings: the unknown value is still there afterwards.
    EXPECT_EQ(settings.value(AccentStore::key).toString(), "bogus");
}

TEST_F(AccentStoreTest, NothingStoredReadsAsEmptyAndGivesTheFallback) {
    EXPECT_EQ(store.storedID(), "");
    // No value and an empty one are treated alike, so a caller need not tell them apart.
    EXPECT_EQ(AccentStore::accent(std::nullopt, Accent::starlight()), Accent::starlight());
    EXPECT_EQ(AccentStore::accent(QString(), Accent::starlight()), Accent::starlight());
}

TEST_F(AccentStoreTest, AChangedChoiceRethemesEveryWindowAndItsHighlight) {
    CorvoTheme theme(store, Accent::starlight());
    QWidget first;
    QWidget second;
    first.setPalette(testing::lightPalette());
    second.setPalette(testing::darkPalette());
    theme.apply(&first);
    theme.apply(&second);
    EXPECT_EQ(hexRGB(first.palette().color(QPalette::Highlight)), 0x5B5EEAu);
    EXPECT_EQ(hexRGB(second.palette().color(QPalette::Highlight)), 0x6366EBu);

    // The theme is not applied again after this; storing the choice alone has to reach both
    // windows.
    store.setStoredID("ember");
    EXPECT_EQ(settings.value(AccentStore::key).toString(), "ember");
    EXPECT_EQ(accentOf(&first), Accent::ember());
    EXPECT_EQ(accentOf(&second), Accent::ember());
    EXPECT_EQ(hexRGB(first.palette().color(QPalette::Highlight)), 0xB4500Eu);
    EXPECT_EQ(hexRGB(second.palette().color(QPalette::Highlight)), 0xB95C1Fu);
}

TEST_F(AccentStoreTest, TheSystemAccentLeavesTheDesktopHighlight) {
    CorvoTheme theme(store, Accent::starlight());
    QWidget window;
    theme.apply(&window);
    store.setStoredID("system");
    // The starlight highlight set by apply() has to come off again, back to what the application
    // gives such a widget.
    EXPECT_EQ(window.palette().color(QPalette::Highlight),
              QApplication::palette(&window).color(QPalette::Highlight));
}

TEST_F(AccentStoreTest, SwitchingToDarkRecolorsTheHighlight) {
    CorvoTheme theme(store, Accent::starlight());
    QWidget window;
    window.setPalette(testing::lightPalette());
    theme.apply(&window);
    QPalette dark = testing::darkPalette();
    // The dark palette takes over the highlight of the light one, so the new colour can come only
    // from the theme reacting to the palette change.
    dark.setColor(QPalette::Highlight, window.palette().color(QPalette::Highlight));
    window.setPalette(dark);
    EXPECT_EQ(hexRGB(window.palette().color(QPalette::Highlight)), 0x6366EBu);
}

TEST(Environment, AWidgetOutsideAnyThemeReadsTheSystemAccent) {
    QWidget parent;
    QWidget child(&parent);
    EXPECT_EQ(accentOf(&child), Accent::system());
    // Set on the parent alone: the child has no accent of its own and finds its parent's.
    setAccent(&parent, Accent::tide());
    EXPECT_EQ(accentOf(&child), Accent::tide());
}

} // namespace
} // namespace orrindel::kit
