/*
 * Each test here takes a picture of a control without the keyboard focus and another once Tab has
 * brought the focus to it, then judges the pixels that differ. The fixtures show and activate a
 * window and wait until a field before the control holds the focus, so the first picture is of an
 * unfocused control and a single Tab reaches it. Button roles get a plain count of changed edge
 * pixels. The table of controls, run in each look, and the diff of a file change are held to the
 * stricter ring and contrast measures. The last test takes no picture and checks the size and
 * place of a chip's remove button.
 */
#include "app/common/AppIconPicker.h"
#include "app/filechanges/views/FilePreviewSheet.h"
#include "app/main/ListHeader.h"
#include "app/model/DisplayPath.h"
#include "app/shell/views/SettingsTabBar.h"
#include "kit/AccentPicker.h"
#include "kit/CheckBox.h"
#include "kit/Chip.h"
#include "kit/CopyButton.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/ElidedComboBox.h"
#include "kit/Environment.h"
#include "kit/FieldBox.h"
#include "kit/FocusRing.h"
#include "kit/GlassButton.h"
#include "kit/LineEdit.h"
#include "kit/PlainToolButton.h"
#include "kit/SidebarFooter.h"
#include "kit/Symbol.h"
#include "tests/app/filechanges/FileChangesFixture.h"
#include "tests/keyboard/FocusRingPixels.h"
#include "tests/keyboard/Keys.h"
#include "tests/kit/Palettes.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

using Role = kit::CorvoButtonStyle::Role;

// `text` is both the button's label and the source of the test's name, so two cases need different
// texts: GoogleTest refuses duplicate names.
struct RoleCase {
    const char* text;
    Role role;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of RoleCase.
void PrintTo(const RoleCase& c, std::ostream* out) {
    *out << c.text;
}

// A field and a button of the role, in a window on the X display.
class FocusRings : public ::testing::TestWithParam<RoleCase> {
  protected:
    // The field joins the layout before the button. Tab follows that order, so one press leads
    // from the field to the button.
    void SetUp() override {
        auto* layout = new QHBoxLayout(&window);
        field = new QLineEdit;
        layout->addWidget(field);
        button = kit::CorvoButtonStyle::make(QString::fromLatin1(GetParam().text), GetParam().role);
        layout->addWidget(button);
        window.show();
        ASSERT_TRUE(becomesActive(&window));
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(eventually([&] { return field->hasFocus(); }));
    }
    // `repaint()` draws at once instead of waiting for the event loop, and one fixed format makes
    // the pixels of two pictures comparable value by value.
    QImage look() {
        button->repaint();
        return button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // The window owns the field and the button, which its layout makes its children; the pointers
    // below are not to be deleted.
    QWidget window;
    QLineEdit* field = nullptr;
    QPushButton* button = nullptr;
};

TEST_P(FocusRings, AButtonReachedWithTabShowsItsFocusOnItsEdge) {
    const QImage without = look();
    pressKey(Qt::Key_Tab);
    ASSERT_TRUE(eventually([&] { return button->hasFocus(); }));
    const QImage with = look();
    // The loop reads both pictures at the same coordinates, so a button that changed its size with
    // the focus has to stop the test here.
    ASSERT_EQ(without.size(), with.size());
    // Pixels that changed within 3 pixels of the edge: the ring.
    int changed = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            // In a picture of 80 by 24, the band is x 0 to 2 and 77 to 79, and y 0 to 2 and 21 to
            // 23: 588 pixels in all.
            const bool edge = x < 3 || y < 3 || x >= with.width() - 3 || y >= with.height() - 3;
            if (edge && with.pixel(x, y) != without.pixel(x, y))
                ++changed;
        }
    // As many changed pixels as the picture is wide are enough, so 80 of those 588. This tells
    // that a mark is there, not that it runs all the way round.
    EXPECT_GE(changed, with.width()) << "no focus ring around \"" << GetParam().text << "\"";
}

INSTANTIATE_TEST_SUITE_P(Roles, FocusRings,
                         ::testing::Values(RoleCase{"Skip Setup", Role::tertiary},
                                           RoleCase{"Delete Now", Role::destructivePlain},
                                           RoleCase{"Done", Role::primary},
                                           RoleCase{"Cancel", Role::secondary},
                                           RoleCase{"Delete", Role::destructiveOutlined}),
                         [](const auto& info) { return testName(info.param.text); });

// A control the keyboard reaches with Tab from a field before it, in a window of its own.
struct FocusCase {
    const char* what;
    // Makes the window and returns the control; the field goes first in it, where there is one.
    std::function<QWidget*(QWidget& window, QLineEdit* field)> make;
    // The table leaves this and the accent at their defaults; inEveryLook() sets both in its
    // copies.
    bool dark = false;
    // The accent the window is drawn in.
    kit::Accent accent = kit::Accent::system();
};

void PrintTo(const FocusCase& c, std::ostream* out) {
    *out << c.what << ", " << c.accent.id.toStdString() << (c.dark ? " (dark)" : " (light)");
}

// Returns the control so that a case can build it and place it in one expression. The field goes
// in first, which puts it before the control in the Tab order.
QWidget* inRow(QWidget& window, QLineEdit* field, QWidget* control) {
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(control);
    return control;
}

QLineEdit* readOnly(QLineEdit* field) {
    field->setReadOnly(true);
    return field;
}

// A control of a choice, as the chosen one.
QAbstractButton* chosen(QAbstractButton* button) {
    // Qt ignores `setChecked()` on a button that is not checkable, so this comes first.
    button->setCheckable(true);
    button->setChecked(true);
    return button;
}

// The table holds functions, not widgets: a widget needs the running application, so each is made
// only when SetUp() calls `make`.
const FocusCase focusCases[] = {
    // The reference: the kit's primary button.
    {"primary button",
     [](QWidget& w, QLineEdit* f) {
         return inRow(w, f,
                      kit::CorvoButtonStyle::make("Done", kit::CorvoButtonStyle::Role::primary));
     }},
    {"chosen tag chip",
     [](QWidget& w, QLineEdit* f) { return inRow(w, f, new TagChipButton("prod", true)); }},
    {"tag chip",
     [](QWidget& w, QLineEdit* f) { return inRow(w, f, new TagChipButton("ci", false)); }},
    {"chosen App icon cell",
     [](QWidget& w, QLineEdit* f) {
         return inRow(w, f, chosen(new AppIconCell(AppIcon::starlight)));
     }},
    {"chosen accent swatch",
     [](QWidget& w, QLineEdit* f) {
         return inRow(w, f, chosen(new kit::AccentCircle(kit::Accent::presets()[1])));
     }},
    {"chosen Settings tab",
     [](QWidget& w, QLineEdit* f) {
         return inRow(w, f, chosen(new SettingsTabButton(SettingsTab::general)));
     }},
    {"sidebar footer button",
     [](QWidget& w, QLineEdit* f) {
         return inRow(w, f, new kit::SidebarFooterButton("New Project"));
     }},
    {"glass button",
     [](QWidget& w, QLineEdit* f) { return inRow(w, f, new kit::GlassButton("Undo", false)); }},
    {"chip's remove button",
     [](QWidget& w, QLineEdit* f) {
         // The row holds the chip, but the control under test is the button inside it: the focus
         // is awaited there and the pictures show the button alone.
         auto* chip = new kit::Chip("prod", false, [] {});
         inRow(w, f, chip);
         return chip->removeButton();
     }},
    {"chosen chip's remove button",
     [](QWidget& w, QLineEdit* f) {
         auto* chip = new kit::Chip("prod", true, [] {});
         inRow(w, f, chip);
         return chip->removeButton();
     }},
    {"filled glass button",
     [](QWidget& w, QLineEdit* f) { return inRow(w, f, new kit::GlassButton("Undo", true)); }},
    // Reveal, Copy and Sort By.
    {"icon button",
     [](QWidget& w, QLineEdit* f) {
         auto* button = new kit::PlainToolButton;
         button->setIcon(QIcon(kit::symbolPixmap("eye", 16, Qt::black, 1)));
         return inRow(w, f, button);
     }},
    {"copy button",
     [](QWidget& w, QLineEdit* f) {
         // The second callback returns an empty pointer without calling the function it is handed,
         // so that function can't change the picture between the two grabs.
         return inRow(w, f,
                      new kit::CopyButton(
                          "Copy", [](kit::CopyButton::Done) {},
                          [](double, std::function<void()>) { return std::shared_ptr<void>(); }));
     }},
    {"check box",
     [](QWidget& w, QLineEdit* f) {
         return inRow(w, f, new kit::CheckBox("Hide in agent output"));
     }},
    // Empty and read-only, so that no caret blinks and no text is selected as Tab reaches it.
    {"framed field",
     [](QWidget& w, QLineEdit* f) { return inRow(w, f, readOnly(new kit::LineEdit)); }},
    {"boxed field",
     [](QWidget& w, QLineEdit* f) { return inRow(w, f, kit::fieldBox(readOnly(new QLineEdit))); }},
    {"picker",
     [](QWidget& w, QLineEdit* f) {
         auto* picker = new kit::ElidedComboBox;
         picker->addItems({"web", "shared"});
         return inRow(w, f, picker);
     }},
};

// Every case in light and dark appearance, in each accent the accent picker offers.
std::vector<FocusCase> inEveryLook(const FocusCase* cases, std::size_t count) {
    // With 8 accents and 10 cases this makes 2 * 8 * 10 = 160 entries, the light ones first.
    std::vector<FocusCase> all;
    for (bool dark : {false, true})
        for (const kit::Accent& accent : kit::Accent::presets())
            for (std::size_t i = 0; i < count; ++i) {
                // Copies the case, so the look set below stays out of the shared table.
                all.push_back(cases[i]);
                all.back().dark = dark;
                all.back().accent = accent;
            }
    return all;
}

// All three parts are needed: the same control comes back in each accent and appearance, and the
// names must differ.
std::string caseName(const FocusCase& c) {
    return testName(c.what) + testName(c.accent.name.toStdString()) + (c.dark ? "Dark" : "Light");
}

// The picture of `control` without and with the keyboard focus, which Tab gives it.
struct FocusPictures {
    QImage without;
    QImage with;
};

// Grabs the control's own rectangle, so a mark that its parent drew outside it would not be in the
// picture.
QImage pictureOf(QWidget* control) {
    control->repaint();
    return control->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The colour most of the pixels that changed from `without` to `with` took: a ring's colour.
QColor mostTaken(const QImage& without, const QImage& with) {
    // Keyed by the new colour: if 200 pixels turn one blue and 40 smoothed ones take various
    // mixtures, the blue wins.
    std::map<QRgb, int> counts;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                ++counts[with.pixel(x, y)];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
    // Without a changed pixel the colour is invalid, and ringPixels() then counts nothing on any
    // side, so the ring is not `shown()`. Otherwise the colour is opaque, as `fromRgb()` drops the
    // alpha.
    return most == counts.end() ? QColor() : QColor::fromRgb(most->first);
}

// Every focusable control shows its focus with the kit's ring, as the kit's buttons do: one
// colour over what was there, all the way round, contrasting at least 3:1 with what it covers,
// in light and dark and in every accent.
class FocusRingLooks : public ::testing::TestWithParam<FocusCase> {
  protected:
    // Palette and accent are set on the window first, so the control joins a window that already
    // has its look.
    void SetUp() override {
        window.setPalette(GetParam().dark ? darkPalette() : lightPalette());
        kit::setAccent(&window, GetParam().accent);
        field = new QLineEdit;
        field->setAccessibleName("Before");
        // `make` has to put the field into the window too; outside it, the field could not take
        // the focus below.
        control = GetParam().make(window, field);
        window.show();
        ASSERT_TRUE(becomesActive(&window));
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(eventually([&] { return field->hasFocus(); }));
    }

    QWidget window;
    QLineEdit* field = nullptr;
    QWidget* control = nullptr;
};

TEST_P(FocusRingLooks, TabShowsTheKitsRingAroundTheControl) {
    const QImage without = pictureOf(control);
    pressKey(Qt::Key_Tab);
    // `hasFocus()` follows focus proxies, so a control that passes its focus to a child that way
    // counts as reached.
    ASSERT_TRUE(eventually([&] { return control->hasFocus(); })) << "Tab does not reach it";
    const QImage with = pictureOf(control);
    ASSERT_EQ(without.size(), with.size());
    // The ring's colour comes from the pictures themselves, so this checks that the mark is one
    // colour and on all four sides. In a picture of 90 by 30, the left side is x 0 to 29 and y 10
    // to 19, and needs at least 2 wholly covered pixels there.
    const RingPixels ring = ringPixels(without, with, mostTaken(without, with));
    EXPECT_TRUE(ring.shown()) << ring.describe();
    // Asked separately, because an even ring can still be too close in colour to what it covers.
    const FocusContrast contrast = focusContrast(without, with);
    EXPECT_TRUE(contrast.shown()) << contrast.describe();
}

INSTANTIATE_TEST_SUITE_P(Controls, FocusRingLooks,
                         ::testing::ValuesIn(inEveryLook(focusCases, std::size(focusCases))),
                         [](const auto& info) { return caseName(info.param); });

// The diff of a file change is a Tab stop of its own; reached, it shows the same ring.
class DiffFocusRing : public ::testing::TestWithParam<bool> {};

TEST_P(DiffFocusRing, TabReachingTheDiffShowsTheKitsRing) {
    FilePreviewSheet sheet(
        planFor(accountHome() / ".bashrc", "a\n", "a\nb\n"), "Add", [] {}, [] {});
    sheet.setPalette(GetParam() ? darkPalette() : lightPalette());
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(becomesActive(&sheet));
    // The sheet starts with the focus on its confirm button, so the diff is still unfocused in the
    // first picture.
    ASSERT_TRUE(eventually([&] { return sheet.confirmButton()->hasFocus(); }));
    QWidget* diff = sheet.diffBox();
    const QImage without = pictureOf(diff);
    // Presses Tab only until the diff has the focus, at most 6 times, so the test doesn't depend
    // on how many stops lie between.
    for (int press = 0; press < 6 && !diff->hasFocus(); ++press)
        pressKey(Qt::Key_Tab);
    ASSERT_TRUE(eventually([&] { return diff->hasFocus(); })) << "Tab does not reach the diff";
    const QImage with = pictureOf(diff);
    // Unlike the controls above, the diff is measured against the colour the kit gives for it, not
    // the one found in the picture.
    const RingPixels ring = ringPixels(without, with, kit::FocusRing::color(diff));
    EXPECT_TRUE(ring.shown()) << ring.describe();
    const FocusContrast contrast = focusContrast(without, with);
    EXPECT_TRUE(contrast.shown()) << contrast.describe();
}

INSTANTIATE_TEST_SUITE_P(Appearances, DiffFocusRing, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

TEST(ChipRemoveButton, IsAtLeastSixteenPixelsAndLiesInItsChip) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* chip = new kit::Chip("a-tag-of-thirty-two-characters-x", false, [] {});
    layout->addWidget(chip);
    window.show();
    // Being exposed is enough here, as no key is pressed; the layout has given the chip and its
    // button their places by then.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30'000));
    QAbstractButton* remove = chip->removeButton();
    ASSERT_TRUE(remove);
    EXPECT_GE(remove->width(), 16);
    EXPECT_GE(remove->height(), 16);
    // `geometry()` is in the parent's coordinates, so it is compared with the chip's own `rect()`.
    // In a chip 200 wide, a button 16 wide may start at x 184 at the latest.
    EXPECT_TRUE(chip->rect().contains(remove->geometry())) << "the button reaches out of its chip";
}

} // namespace
} // namespace orrindel::testing
