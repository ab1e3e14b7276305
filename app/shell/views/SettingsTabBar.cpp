/*
 * Draws a row of checkable tab buttons and reports when the user picks another one. The buttons'
 * checked state drives it: a button that turns on updates the stored selection and then sends
 * selected(). A selection set from code is stored before the buttons change, so the same handler
 * finds nothing new and stays silent. A button's sizeHint() and paintEvent() count with the same
 * spacing constants, so a change to the arrangement in one has to be made in the other.
 */
#include "app/shell/views/SettingsTabBar.h"

#include "kit/ChoiceGroup.h"
#include "kit/Environment.h"
#include "kit/FocusRing.h"
#include "kit/SemanticColor.h"
#include "kit/Symbol.h"

#include <QHBoxLayout>
#include <QPainter>

namespace orrindel {

namespace {

constexpr int kSymbolHeight = 24;
constexpr int kSymbolSize = 20;
constexpr int kSpacing = 2;
constexpr int kPadX = 8;
constexpr int kPadY = 4;

} // namespace

SettingsTabButton::SettingsTabButton(SettingsTab tab, QWidget* parent)
    : QAbstractButton(parent), tab_(tab) {
    setCheckable(true);
    setText(title(tab));
    setAccessibleName(title(tab));
    // A click gives the tab the focus as the arrow keys do; only the chosen tab is a Tab stop.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SettingsTabButton::sizeHint() const {
    QFontMetrics metrics(font());
    // The wider of title and symbol counts: a title of 50 pixels gives 50 + 16 = 66, one of 12
    // gives 20 + 16 = 36.
    int width = std::max(metrics.horizontalAdvance(text()), kSymbolSize) + 2 * kPadX;
    int height = kSymbolHeight + kSpacing + metrics.height() + 2 * kPadY;
    return {width, height};
}

void SettingsTabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const kit::Accent accent = kit::accentOf(this);
    QColor wash = Qt::transparent;
    if (isChecked()) {
        wash = accent.fill().resolve(this);
        wash.setAlphaF(0.15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
    }
    if (hasFocus())
        kit::FocusRing::paintInside(painter, QRectF(rect()), 7, this, {wash});
    QColor ink =
        isChecked() ? accent.text().resolve(this) : kit::SemanticColor::secondary(palette());
    QRect symbolBox(0, kPadY, width(), kSymbolHeight);
    // Two pixels off the top and bottom leave 24 - 4 = 20, the symbol size that sizeHint() counts
    // with.
    kit::drawSymbol(painter, symbolName(tab_), symbolBox.adjusted(0, 2, 0, -2), ink);
    QRect titleBox(kPadX, kPadY + kSymbolHeight + kSpacing, width() - 2 * kPadX,
                   QFontMetrics(font()).height());
    painter.setPen(ink);
    painter.drawText(titleBox, Qt::AlignHCenter | Qt::AlignTop, text());
}

SettingsTabBar::SettingsTabBar(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    for (SettingsTab tab : allSettingsTabs) {
        auto* button = new SettingsTabButton(tab, this);
        buttons_.push_back(button);
        layout->addWidget(button);
        // Toggled, not clicked: a screen reader's toggle action checks the tab without a click.
        connect(button, &QAbstractButton::toggled, this, [this, tab](bool on) {
            // A switch toggles two buttons; the one turning off is ignored here, so one switch
            // sends one signal.
            if (!on || tab == selection_)
                return;
            selection_ = tab;
            emit selected(tab);
        });
    }
    kit::makeChoiceGroup({buttons_.begin(), buttons_.end()}, this);
    setSelection(SettingsTab::general);
}

void SettingsTabBar::setSelection(SettingsTab tab) {
    // Must come before the buttons change: toggled() arrives during setChecked(), and with the old
    // selection still stored it would pass for the user's choice.
    selection_ = tab;
    for (SettingsTabButton* button : buttons_)
        button->setChecked(button->tab() == tab);
}

SettingsTabButton* SettingsTabBar::button(SettingsTab tab) const {
    for (SettingsTabButton* button : buttons_)
        if (button->tab() == tab)
            return button;
    return nullptr;
}

} // namespace orrindel
