/*
 * Checks how buttons look and behave in their roles, mostly by painting them and reading pixels
 * back. A role maps to a look, a base with a tint, and the tint becomes a colour only once the
 * accent and the palette around the button are known. The painting tests therefore set these on a
 * parent window, grab the button and compare one pixel. The rest cover the room around labels,
 * clicks, and the buttons of an alert, which get their looks as it shows.
 */
#include "kit/AccentStore.h"
#include "kit/AlertButtons.h"
#include "kit/CorvoButton.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/CorvoTheme.h"
#include "kit/DynamicColor.h"
#include "kit/Environment.h"
#include "kit/StatusColor.h"
#include "tests/kit/Palettes.h"

#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace orrindel::kit {
namespace {

using Role = CorvoButtonStyle::Role;
using Look = CorvoButtonStyle::Look;

TEST(CorvoButtonStyle, EachRoleHasItsLook) {
    // Three bases and four tints make up the six looks. The two destructive roles without a solid
    // fill share the danger text tint and differ only in their base.
    const std::pair<Role, Look> table[] = {
        {Role::primary, {Look::Base::borderedProminent, Look::Tint::accentFill}},
        {Role::secondary, {Look::Base::bordered, Look::Tint::cleared}},
        {Role::tertiary, {Look::Base::borderless, Look::Tint::accentText}},
        {Role::destructive, {Look::Base::borderedProminent, Look::Tint::dangerFill}},
        {Role::destructiveOutlined, {Look::Base::bordered, Look::Tint::dangerText}},
        {Role::destructivePlain, {Look::Base::borderless, Look::Tint::dangerText}},
    };
    for (const auto& [role, look] : table)
        EXPECT_EQ(CorvoButtonStyle::look(role), look) << static_cast<int>(role);
}

TEST(CorvoButtonStyle, DestructiveVariantsNameTheirRoles) {
    using V = CorvoButtonStyle::DestructiveVariant;
    EXPECT_EQ(CorvoButtonStyle::destructive(V::solid), Role::destructive);
    EXPECT_EQ(CorvoButtonStyle::destructive(V::outlined), Role::destructiveOutlined);
    EXPECT_EQ(CorvoButtonStyle::destructive(V::plain), Role::destructivePlain);
}

// A widget that paints itself in one colour, resolved when it paints.
class Swatch : public QWidget {
  public:
    Swatch(DynamicColor color, QWidget* parent) : QWidget(parent), color_(color) {}
    void paintEvent(QPaintEvent*) override {
        // The swatch has no palette of its own, so palette() gives what it inherits from its
        // parent. The same colour thus comes out light under one parent and dark under the other.
        QPainter(this).fillRect(rect(), color_.resolve(palette()));
    }

  private:
    DynamicColor color_;
};

QRgb centre(QWidget& widget) {
    // grab() paints the widget with its children, and the widget need not be on screen for it. The
    // mask drops the alpha byte, so that the pixel compares with a plain 0xRRGGBB number.
    const QImage image = widget.grab().toImage();
    return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
}

TEST(StatusColor, OneDangerTextColourDrawsLightAndDarkVariants) {
    const DynamicColor dangerText = StatusColor::dangerText();
    QWidget light;
    QWidget dark;
    light.setPalette(testing::lightPalette());
    dark.setPalette(testing::darkPalette());
    // Declared after their parents, the swatches are destroyed first and leave them in time;
    // otherwise a parent would delete a child that lives on the stack.
    Swatch inLight(dangerText, &light);
    Swatch inDark(dangerText, &dark);
    // Parent and swatch get the same size, so the swatch at 0,0 covers its parent and the middle
    // pixel, 20,20, is the swatch's.
    for (QWidget* w : std::initializer_list<QWidget*>{&light, &dark, &inLight, &inDark})
        w->resize(40, 40);
    // The parent is grabbed rather than the swatch, with the swatch painted over it.
    EXPECT_EQ(centre(light), 0xC62828u);
    EXPECT_EQ(centre(dark), 0xFF6B60u);
}

// The fill pixel is read just inside the left edge, clear of the label.
QRgb fillPixel(QPushButton& button) {
    const QImage image = button.grab().toImage();
    return image.pixel(6, image.height() / 2) & 0xFFFFFF;
}

TEST(CorvoButtonStyle, SolidDestructiveFillIsTheDangerColourOfTheAppearance) {
    // In light the fill equals the danger text colour, 0xC62828; in dark it is 0xCE4646, not the
    // text's 0xFF6B60, so one can't stand in for the other.
    for (auto [palette, expected] : {std::pair{testing::lightPalette(), 0xC62828u},
                                     std::pair{testing::darkPalette(), 0xCE4646u}}) {
        QWidget window;
        window.setPalette(palette);
        auto* button = CorvoButtonStyle::make("Delete", Role::destructive, &window);
        button->resize(120, 32);
        EXPECT_EQ(fillPixel(*button), expected);
    }
}

TEST(CorvoButtonStyle, PrimaryFillFollowsTheAccentWithoutRebuilding) {
    QWidget window;
    window.setPalette(testing::lightPalette());
    // Made once and not styled again: the accent and the palette change on the window alone, and
    // each grab must show the new fill.
    auto* button = CorvoButtonStyle::make("Save", Role::primary, &window);
    button->resize(120, 32);
    setAccent(&window, Accent::ember());
    EXPECT_EQ(fillPixel(*button), 0xB4500Eu);
    setAccent(&window, Accent::tide());
    EXPECT_EQ(fillPixel(*button), 0x0E7C7Bu);
    window.setPalette(testing::darkPalette());
    EXPECT_EQ(fillPixel(*button), 0x1A8382u);
}

TEST(CorvoButtonStyle, ChangingTheRoleRestylesTheSameButton) {
    QWidget window;
    window.setPalette(testing::lightPalette());
    auto* button = CorvoButtonStyle::make("Go", Role::primary, &window);
    button->resize(120, 32);
    // The new role replaces the first one on the same object. Both the role it reports and the
    // fill it paints are checked, as either could lag behind the other.
    CorvoButtonStyle::apply(button, Role::destructive);
    EXPECT_EQ(CorvoButtonStyle::roleOf(button), Role::destructive);
    EXPECT_EQ(fillPixel(*button), 0xC62828u);
}

TEST(CorvoButtonStyle, ALongLabelKeepsThePaddingAShortOneHas) {
    const QString labels[] = {"OK",
                              "Back",
                              "Continue",
                              "Skip This Step",
                              "Copy Setup Prompt",
                              "Install kelto Command",
                              "Add to My Agents Automatically…"};
    // These four roles take in all three bases, bordered, prominent and borderless.
    for (Role role : {Role::primary, Role::secondary, Role::tertiary, Role::destructive}) {
        for (const QString& label : labels) {
            QWidget window;
            QPushButton* button = CorvoButtonStyle::make(label, role, &window);
            // An unstyled button with the same label is the measure for the style's own width and
            // height.
            QPushButton plain(label);
            const int text = button->fontMetrics().horizontalAdvance(label);
            const int width = button->sizeHint().width();
            // The division rounds down: a width of 101 around a text of 60 leaves 41, which counts
            // as 20 a side, so an odd pixel never helps a label pass.
            EXPECT_GE((width - text) / 2, CorvoButton::labelInset(*button))
                << label.toStdString() << ": " << width << " pixels for " << text;
            EXPECT_GE(width, plain.sizeHint().width()) << label.toStdString();
            // With the minimum as wide as the hint, a layout short of room can't squeeze the
            // padding away.
            EXPECT_EQ(button->minimumSizeHint().width(), width) << label.toStdString();
            EXPECT_EQ(button->sizeHint().height(), plain.sizeHint().height())
                << label.toStdString();
        }
    }
    // A short label keeps the style's own width, which pads it more.
    QPushButton plain(QStringLiteral("OK"));
    // Made without a parent, so nothing else would delete it; the buttons above go with their
    // window.
    const std::unique_ptr<QPushButton> ok(
        CorvoButtonStyle::make(QStringLiteral("OK"), Role::secondary));
    EXPECT_EQ(ok->sizeHint(), plain.sizeHint());
}

TEST(CorvoButtonStyle, AStyledButtonStillClicks) {
    QWidget window;
    auto* button = CorvoButtonStyle::make("Go", Role::tertiary, &window);
    button->resize(120, 32);
    window.show();
    // The spy has to be there before the click, as it counts only what is emitted after it was
    // made.
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    // Exactly one: a style that passed the click on a second time would fail here too.
    EXPECT_EQ(clicked.count(), 1);
}

// As an alert shows, each button it was given no look for takes the one its role in the alert
// asks for: the destructive look for a destructive button, the secondary one for any other; a
// button given a look keeps it. Buttons added after the alert was made count too.
TEST(AlertButtons, EachButtonLooksAsItsRoleInTheAlert) {
    QMessageBox box;
    // Called while the alert has no buttons yet, so the looks can't be settled at this point.
    giveButtonsRoles(&box);
    const struct {
        const char* text;
        QMessageBox::ButtonRole role;
        // The look given by hand before the alert shows; empty leaves the choice to the button's
        // role in the alert. Discard has both, and its outlined look must win over the solid one
        // its role would bring.
        std::optional<Role> given;
        Role look;
    } buttons[] = {
        {"Delete", QMessageBox::DestructiveRole, {}, Role::destructive},
        {"Replace", QMessageBox::DestructiveRole, {}, Role::destructive},
        {"Cancel", QMessageBox::RejectRole, {}, Role::secondary},
        {"Write New", QMessageBox::AcceptRole, {}, Role::secondary},
        {"Keep", QMessageBox::NoRole, {}, Role::secondary},
        {"Discard", QMessageBox::DestructiveRole, Role::destructiveOutlined,
         Role::destructiveOutlined},
        {"Open", QMessageBox::AcceptRole, Role::primary, Role::primary},
    };
    // The alert owns the buttons. They are kept here in the order they were added, because the
    // alert may arrange them differently on screen.
    std::vector<QPushButton*> added;
    for (const auto& button : buttons) {
        added.push_back(box.addButton(QString::fromLatin1(button.text), button.role));
        if (button.given)
            CorvoButtonStyle::apply(added.back(), *button.given);
    }
    box.show();
    // Waits up to 30 seconds but goes on as soon as the alert is on screen. If it never gets there
    // the test stops, since the looks are given on showing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, 30'000));
    // Both lists were filled in the same order, so one index finds a button and what is expected
    // of it.
    for (std::size_t i = 0; i < added.size(); ++i)
        EXPECT_EQ(CorvoButtonStyle::roleOf(added[i]), buttons[i].look) << buttons[i].text;
}

} // namespace
} // namespace orrindel::kit
