/*
 * Shows the icon designs as a row of checkable cells and, separately, the chosen design alone,
 * both from one stored setting. The settings store is the link between them: a cell that becomes
 * checked writes its design's name there, and the store's changed signal leads the picker to
 * syncSelection and AppIconImage to a repaint. Neither widget keeps its own copy of the choice, so
 * a change made elsewhere shows up too.
 */
#include "app/common/AppIconPicker.h"

#include "app/common/AppIconArt.h"
#include "app/model/SettingsStore.h"
#include "kit/ChoiceGroup.h"
#include "kit/Environment.h"
#include "kit/FocusRing.h"
#include "kit/HoverTip.h"
#include "kit/RoundedShape.h"

#include <QHBoxLayout>
#include <QPainter>

namespace orrindel {

namespace {

void drawDesign(QPainter& painter, AppIcon icon, const QRect& rect, const QWidget* widget) {
    QIcon image = bundledImage(imageName(icon, paintsDark(widget)));
    // Without an image nothing is drawn, and a cell still shows its rings.
    if (!image.isNull())
        image.paint(&painter, rect);
}

// The design's side, and the room around it for the focus ring.
constexpr int kDesign = 32;
constexpr int kMargin = static_cast<int>(kit::FocusRing::kWidth);
// The corner of the designs' rounded square.
constexpr qreal kDesignRadius = 7;

} // namespace

AppIconCell::AppIconCell(AppIcon icon, QWidget* parent) : QAbstractButton(parent), icon_(icon) {
    setCheckable(true);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    kit::HoverTip::set(this, displayName(icon));
    setAccessibleName(displayName(icon));
}

QSize AppIconCell::sizeHint() const {
    return {kDesign + 2 * kMargin, kDesign + 2 * kMargin};
}

void AppIconCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Takes off the margin that sizeHint added, which leaves the 32 pixel design and keeps the
    // space around it for the focus ring.
    const QRect design = rect().marginsRemoved(QMargins(kMargin, kMargin, kMargin, kMargin));
    drawDesign(painter, icon_, design, this);
    // The chosen design has a ring in the accent's tint inside its edge.
    if (isChecked())
        kit::RoundedShape::strokeInside(painter, QRectF(design), kDesignRadius,
                                        kit::accentOf(this).fill().resolve(this), 2);
    if (hasFocus())
        kit::FocusRing::paintAround(painter, QRectF(design), kDesignRadius, this);
}

AppIconPicker::AppIconPicker(SettingsStore& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The designs stand 8 pixels apart; each cell's margin makes up the rest.
    layout->setSpacing(8 - 2 * kMargin);
    for (AppIcon icon : allAppIcons) {
        auto* cell = new AppIconCell(icon, this);
        cells_.push_back(cell);
        layout->addWidget(cell, 0, Qt::AlignVCenter);
        // Toggled, not clicked: a screen reader's toggle action checks the cell without a click.
        connect(cell, &QAbstractButton::toggled, this, [this, icon](bool on) {
            // syncSelection toggles cells as well. The stored design then already equals this
            // cell's, so nothing is written back and the signals do not go round in a loop. For
            // the same reason, selecting the default for an unknown stored text leaves that text
            // as it is.
            if (on && appIconOrDefault(settings_.text(QLatin1String(appIconKey))) != icon)
                settings_.setText(QLatin1String(appIconKey), rawValue(icon));
        });
    }
    kit::makeChoiceGroup({cells_.begin(), cells_.end()}, this);
    connect(&settings, &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String(appIconKey))
            syncSelection();
    });
    // Last, as it needs the cells to exist; the store signals only later changes, not the current
    // choice.
    syncSelection();
}

void AppIconPicker::syncSelection() {
    AppIcon chosen = appIconOrDefault(settings_.text(QLatin1String(appIconKey)));
    for (AppIconCell* cell : cells_)
        cell->setChecked(cell->icon() == chosen);
}

AppIconImage::AppIconImage(SettingsStore& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setAccessibleName(QString());
    connect(&settings, &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String(appIconKey))
            update();
    });
}

void AppIconImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The setting and the appearance are read at each paint, so a plain update is enough to follow
    // a new choice.
    drawDesign(painter, appIconOrDefault(settings_.text(QLatin1String(appIconKey))), rect(), this);
}

} // namespace orrindel
