/*
 * Checks the containers and controls that make up a settings-like window: the accent picker with
 * its stored choice, rows and sections, bordered surfaces, buttons, field boxes, the sidebar
 * footer, the wash behind content and the highlight of list rows. The picker tests share a fixture
 * that ties a settings file, a store and a theme together, so that a click can be followed from
 * the swatch to the file and to the window's accent. The other tests build their own widgets, and
 * those about sizes show or lay them out first, as positions are not known before that.
 */
#include "kit/AccentPicker.h"
#include "kit/AccentStore.h"
#include "kit/ContentWash.h"
#include "kit/CorvoRow.h"
#include "kit/CorvoSection.h"
#include "kit/CorvoSurface.h"
#include "kit/CorvoTheme.h"
#include "kit/ElidedLabel.h"
#include "kit/Environment.h"
#include "kit/FieldBox.h"
#include "kit/FocusRing.h"
#include "kit/GlassButton.h"
#include "kit/GlassPanel.h"
#include "kit/HoverTip.h"
#include "kit/RowHighlight.h"
#include "kit/SemanticColor.h"
#include "kit/SidebarFooter.h"
#include "kit/SymbolView.h"
#include "kit/Tokens.h"
#include "tests/kit/Palettes.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orrindel::kit {
namespace {

TEST(Tokens, NestedRadiusNeverBelowTheSmallRadius) {
    EXPECT_EQ(Radius::nested(10, 3), 7);
    EXPECT_EQ(Radius::nested(10, 6), 4);
    // 7 - 10 would be negative, so the result is raised to the smallest radius, 4. The case above
    // reaches 4 by plain subtraction.
    EXPECT_EQ(Radius::nested(7, 10), 4);
}

// The members depend on each other in the order they are declared: the file lies in the folder,
// the store uses the settings and the theme uses the store. They are destroyed in reverse, so the
// folder goes after its users. The picker is not made here, since some tests must write a stored
// accent before it exists.
class AccentPickerTest : public ::testing::Test {
  protected:
    QTemporaryDir folder;
    // An INI file in a temporary folder keeps the tests away from the real settings of the user
    // who runs them.
    QSettings settings{folder.filePath("settings.ini"), QSettings::IniFormat};
    AccentStore store{settings};
    CorvoTheme theme{store, Accent::starlight()};
    QWidget window;
    AccentPicker* picker = nullptr;

    void build() {
        picker = new AccentPicker(store, Accent::presets(), &window);
        theme.apply(&window);
    }
    // Returns the names of all checked swatches, so a second swatch left checked by mistake would
    // fail the comparison too.
    QStringList selected() const {
        QStringList ids;
        for (QAbstractButton* swatch : picker->swatches()) {
            if (swatch->isChecked())
                ids << swatch->accessibleName();
        }
        return ids;
    }
};

TEST_F(AccentPickerTest, NothingStoredSelectsTheFallbackAndAClickStoresIt) {
    build();
    EXPECT_EQ(selected(), QStringList{"Starlight"});
    // Swatch 1 is already shown as selected, but as a fallback with nothing stored. The click must
    // still write it.
    picker->swatches()[1]->click();
    EXPECT_EQ(settings.value(AccentStore::key).toString(), "starlight");
    EXPECT_EQ(selected(), QStringList{"Starlight"});
}

TEST_F(AccentPickerTest, AnUnknownStoredIdSelectsTheFallback) {
    // Written before build(), so the picker meets the unknown id when it is created.
    settings.setValue(AccentStore::key, "no-such-accent");
    build();
    EXPECT_EQ(selected(), QStringList{"Starlight"});
}

TEST_F(AccentPickerTest, AClickRethemesAndMovesTheSelection) {
    build();
    // Swatch 5 is Ember, by the order of names checked further down.
    picker->swatches()[5]->click();
    EXPECT_EQ(settings.value(AccentStore::key).toString(), "ember");
    EXPECT_EQ(accentOf(&window), Accent::ember());
    EXPECT_EQ(selected(), QStringList{"Ember"});
    // Clicking the selected swatch again keeps it selected.
    picker->swatches()[5]->click();
    EXPECT_EQ(selected(), QStringList{"Ember"});
}

TEST_F(AccentPickerTest, SwatchesAreNamedForAssistiveTechnologyAndTooltips) {
    build();
    QStringList names;
    for (QAbstractButton* swatch : picker->swatches()) {
        names << swatch->accessibleName();
        EXPECT_EQ(HoverTip::of(swatch), swatch->accessibleName());
    }
    // The order matters as well as the names, because other tests here pick swatches by their
    // index.
    EXPECT_EQ(names, QStringList({"System", "Starlight", "Sapphire", "Tide", "Bloom", "Ember",
                                  "Graphite"}));
}

TEST_F(AccentPickerTest, StoredSystemSelectsTheWheelWithARingInTheDesktopAccent) {
    settings.setValue(AccentStore::key, "system");
    window.setPalette(testing::lightPalette());
    build();
    EXPECT_EQ(selected(), QStringList{"System"});
    QAbstractButton* wheel = picker->swatches()[0];
    wheel->resize(wheel->sizeHint());
    const QImage image = wheel->grab().toImage();
    // The middle of the ring's left side, 1 pixel inside the 24-pixel circle.
    const QColor ring = image.pixelColor((image.width() - 24) / 2 + 1, image.height() / 2);
    // The expected colour comes from the application's palette, not from the light palette set on
    // the window, as the system accent is the desktop's own.
    EXPECT_EQ(hexRGB(ring), hexRGB(QApplication::palette(wheel).color(QPalette::Highlight)));
}

TEST_F(AccentPickerTest, TheRingsStand8ApartAndEachSwatchKeepsRoomForItsFocusRing) {
    build();
    picker->resize(picker->sizeHint());
    // The window is never shown, so the layout has to be activated by hand; otherwise the swatches
    // would have no real positions to compare.
    picker->layout()->activate();
    const std::vector<QAbstractButton*>& swatches = picker->swatches();
    // Written as i + 1 < size() because size() is unsigned: size() - 1 would wrap to a huge number
    // for an empty list.
    for (std::size_t i = 0; i + 1 < swatches.size(); ++i) {
        const QRect left = swatches[i]->geometry();
        const QRect right = swatches[i + 1]->geometry();
        // Each ring is the 24-pixel circle in the middle of its swatch.
        EXPECT_EQ(right.center().x() - left.center().x() - 24, 8) << "after swatch " << i;
        // The focus ring goes around the ring inside the swatch's own room, so one swatch's ring
        // never lies over its neighbour.
        EXPECT_GE(left.width(), 24 + 2 * FocusRing::kWidth);
        EXPECT_FALSE(left.intersects(right)) << "after swatch " << i;
    }
}

TEST(CorvoRow, TextLinesUpAfterTheSymbolColumn) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* plain = new CorvoRow("Plain");
    auto* symbol = new CorvoRow("With symbol", std::nullopt, false, QString("key"));
    layout->addWidget(plain);
    layout->addWidget(symbol);
    window.resize(300, 100);
    // Showing the window makes the layout place the rows, so the x positions below are real.
    window.show();
    EXPECT_EQ(plain->textColumn()->x(), 0);
    // The text starts after a symbol column of 18 pixels and a gap of 8, at 26. The row without a
    // symbol keeps no empty column and starts at 0.
    EXPECT_EQ(symbol->textColumn()->x(), 18 + 8);
}

TEST(CorvoRow, APathSubtitleStaysOnOneLineAndIsShortenedInTheMiddle) {
    // This path has over 200 characters, far too many for the 260 pixels the row gets.
    const QString path = "/home/someone/" + QString("folder/").repeated(30) + "end";
    CorvoRow row("Folder", path, true);
    row.resize(260, 60);
    row.show();
    // The cast gives null for an ordinary label, so the test stops here if the path is not in a
    // label that can shorten it.
    auto* subtitle = dynamic_cast<ElidedLabel*>(row.subtitleLabel());
    ASSERT_NE(subtitle, nullptr);
    // U+2026 is the ellipsis. With it present and both ends of the path still readable, the cut
    // must lie in between.
    EXPECT_TRUE(subtitle->text().contains(QChar(0x2026)));
    EXPECT_TRUE(subtitle->text().startsWith("/home"));
    EXPECT_TRUE(subtitle->text().endsWith("end"));
    // The whole path stays available although the label shows a shortened one.
    EXPECT_EQ(subtitle->fullText(), path);
    EXPECT_TRUE(subtitle->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_FALSE(row.titleLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST(CorvoRow, ALongSubtitleWrapsAndTheRowGrows) {
    CorvoRow row("Title", QString("word ").repeated(50), false);
    ASSERT_TRUE(row.hasHeightForWidth());
    // The 50 words wrap into more lines at 200 pixels, so the height the row asks for must grow
    // with them.
    EXPECT_GT(row.heightForWidth(200), row.heightForWidth(800));
}

TEST(CorvoSection, WithoutTitleAndFooterItIsItsContent) {
    CorvoSection bare(std::nullopt, std::nullopt);
    // A missing title or footer gives a null label rather than an empty one, which could still
    // take up room in the layout.
    EXPECT_EQ(bare.titleLabel(), nullptr);
    EXPECT_EQ(bare.footerLabel(), nullptr);
    CorvoSection full(QString("General"), QString("Footer"));
    EXPECT_EQ(full.titleLabel()->text(), "General");
    EXPECT_EQ(full.footerLabel()->text(), "Footer");
    EXPECT_EQ(full.contentLayout()->spacing(), 12);
}

TEST(Surfaces, IncreasedContrastStrengthensTheBorder) {
    QWidget window;
    window.setPalette(testing::lightPalette());
    auto* surface = new CorvoSurface(10, &window);
    auto* panel = new GlassPanel(&window);
    auto* button = new GlassButton("Go", false, &window);
    const QColor separator = SemanticColor::separator(window.palette());
    // The three kinds of surface have to agree on colour and width, so a change to one border has
    // to be made for the others too.
    for (auto [color, width] : {std::pair{surface->borderColor(), surface->borderWidth()},
                                std::pair{panel->borderColor(), panel->borderWidth()},
                                std::pair{button->borderColor(), button->borderWidth()}}) {
        EXPECT_EQ(color, separator);
        EXPECT_EQ(width, 0.5);
    }
    // The setting changes after the widgets were made, so they have to look it up again instead of
    // keeping the border they started with.
    setIncreasedContrast(&window, true);
    QColor strong = SemanticColor::primary(window.palette());
    // The text colour's own alpha is scaled, not replaced: an opaque colour ends at 0.45, one at
    // 0.8 would end at 0.36.
    strong.setAlphaF(strong.alphaF() * 0.45f);
    for (auto [color, width] : {std::pair{surface->borderColor(), surface->borderWidth()},
                                std::pair{panel->borderColor(), panel->borderWidth()},
                                std::pair{button->borderColor(), button->borderWidth()}}) {
        EXPECT_EQ(color, strong);
        EXPECT_EQ(width, 1.0);
    }
}

TEST(GlassButton, OpacityForDisabledAndPressed) {
    GlassButton button("Go", true);
    EXPECT_EQ(button.opacity(), 1.0);
    button.setDown(true);
    EXPECT_EQ(button.opacity(), 0.8);
    // The button was held down when it was disabled. The result is 0.4 alone, not 0.8 times 0.4,
    // which would be 0.32.
    button.setEnabled(false);
    EXPECT_EQ(button.opacity(), 0.4);
}

TEST(GlassButton, ClickingThePaddingTriggersIt) {
    GlassButton button("Go", false);
    button.resize(button.sizeHint());
    button.show();
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // The point lies 2 pixels from the corner, away from the title, so the padding has to take
    // clicks as well.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(clicked.count(), 1);
}

TEST(GlassButton, ProminentOnTheSystemAccentPicksItsOnFillText) {
    QWidget window;
    auto* button = new GlassButton("Go", true, &window);
    QPalette palette = testing::lightPalette();
    // A pale accent, on which white text would be hard to read, so the dark text colour is
    // expected.
    palette.setColor(QPalette::Highlight, colorFromHex(0x9A9CFF));
    QApplication::setPalette(palette);
    EXPECT_EQ(hexRGB(button->foregroundColor()), 0x1D1D1Fu);
    // Puts the shared palette back for the tests that follow.
    QApplication::setPalette(testing::lightPalette());
}

TEST(FieldBox, EditorBoxStartsItsTextFivePixelsDown) {
    auto* editor = new QPlainTextEdit("first line");
    FieldBox* box = editorFieldBox(editor);
    box->resize(200, 80);
    box->show();
    EXPECT_EQ(editor->y(), 5);
    EXPECT_EQ(editor->x(), 5);
    // Without the document's margin and the frame, the 5 pixels of the box are the whole distance
    // to the text; either would push the first line further in.
    EXPECT_EQ(editor->document()->documentMargin(), 0);
    EXPECT_EQ(editor->frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(editor->viewport()->autoFillBackground());
    // The editor is not used after this, and the last check is about a static function that needs
    // no box.
    delete box;
    EXPECT_GT(FieldBox::monospacedAscenderInset(), 5.0);
}

TEST(SidebarFooter, RowIsThirtySixHighPlusTheDivider) {
    SidebarFooter footer;
    auto* button = new SidebarFooterButton("New Project");
    footer.addButton(button);
    QFont big = footer.font();
    // A much larger font shows that the height of the row is fixed and does not grow with the
    // text.
    big.setPointSize(24);
    footer.setFont(big);
    footer.resize(240, footer.sizeHint().height());
    footer.show();
    EXPECT_EQ(footer.sizeHint().height(), 36 + 1);
    EXPECT_EQ(button->height(), 36);
}

TEST(SidebarFooter, TheWholeCellClicksAndADisabledButtonIgnoresPresses) {
    SidebarFooter footer;
    auto* button = new SidebarFooterButton("New");
    footer.addButton(button);
    footer.resize(300, 37);
    footer.show();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    // The click lands 4 pixels from the right edge, far from the title, and halfway down the 36
    // pixels.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, 18));
    EXPECT_EQ(clicked.count(), 1);
    // setDown() changes how the button looks without emitting clicked, so the count stays at 1 for
    // the last check.
    button->setDown(true);
    EXPECT_EQ(button->opacity(), 0.6);
    button->setDown(false);
    button->setEnabled(false);
    EXPECT_EQ(button->opacity(), 0.4);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 18));
    // Still the one click from before: the press on the disabled button added none.
    EXPECT_EQ(clicked.count(), 1);
}

// The wash's colour at the top of a plain view: 4 % in light, 7 % in dark, nothing below 90.
TEST(ContentWash, StrongerInDarkAndNinetyPixelsTall) {
    for (bool dark : {false, true}) {
        QWidget view;
        view.setAutoFillBackground(true);
        view.setPalette(dark ? testing::darkPalette() : testing::lightPalette());
        setAccent(&view, Accent::ember());
        view.resize(100, 140);
        contentWash(&view);
        const QImage image = view.grab().toImage();
        const QColor under = view.palette().color(QPalette::Window);
        const QColor top = image.pixelColor(50, 0);
        const std::uint32_t wash = dark ? 0xB95C1F : 0xF2955A;
        const double opacity = dark ? 0.07 : 0.04;
        // The wash mixes with the view's own background. In dark, red is 185 * 0.07 = 12.95, plus
        // 93 % of what lies under it: over 30 that makes 40.85, rounded to 41.
        EXPECT_NEAR(top.red(),
                    qRound(((wash >> 16) & 0xFF) * opacity + under.red() * (1 - opacity)), 2);
        // Row 100 is below the 90 pixels of the wash, so the colour must match exactly, with no
        // tolerance.
        EXPECT_EQ(image.pixelColor(50, 100), under);
        EXPECT_TRUE(view.findChildren<QWidget*>().isEmpty()) << "the wash is no widget";
    }
}

TEST(RowHighlight, SelectedRowsShowTheKitHighlightAndNoNativeSelection) {
    QListWidget list;
    list.setPalette(testing::lightPalette());
    setAccent(&list, Accent::ember());
    // The view does not take ownership of a delegate, so the list is also passed as its parent to
    // have it deleted.
    list.setItemDelegate(new RowHighlightDelegate(&list));
    list.addItems({"one", "two", "three"});
    list.resize(200, 120);
    list.item(1)->setSelected(true);
    list.show();
    const QRect row = list.visualItemRect(list.item(1));
    // visualItemRect() is in the viewport's coordinates, so the viewport is grabbed rather than
    // the list with its frame.
    const QImage image = list.viewport()->grab().toImage();
    const QColor base = list.palette().color(QPalette::Base);
    // Outside the 10-pixel inset the row keeps the list's background.
    EXPECT_EQ(image.pixelColor(row.left() + 3, row.center().y()), base);
    // Inside it, the accent's wash at 20 % over the background.
    const QColor inside = image.pixelColor(row.right() - 20, row.center().y());
    // On a white base, red would be 48.4 + 204, about 252, and blue 18 + 204 = 222. Blue moves
    // much further from the base, so it shows best whether the wash is there.
    EXPECT_NEAR(inside.red(), qRound(0xF2 * 0.2 + base.red() * 0.8), 2);
    EXPECT_NEAR(inside.blue(), qRound(0x5A * 0.2 + base.blue() * 0.8), 2);
    // 10 pixels come off the left and the right, 200 - 20 = 180, while the height stays that of
    // the row.
    EXPECT_EQ(RowHighlight::shape(QRect(0, 0, 200, 20)), QRectF(10, 0, 180, 20));
}

} // namespace
} // namespace orrindel::kit
