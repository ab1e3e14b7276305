#include "app/common/AppIconPicker.h"

#include "app/common/AppIconArt.h"
#include "app/model/SettingsStore.h"
#include "kit/ChoiceGroup.h"
#include "kit/Environment.h"
#include "kit/HoverTip.h"

#include <QHBoxLayout>
#include <QPainter>

namespace orrindel {

namespace {

void drawDesign(QPainter& painter, AppIcon icon, const QRect& rect, const QWidget* widget) {
    QIcon image = bundledImage(imageName(icon, paintsDark(widget)));
    if (!image.isNull())
        image.paint(&painter, rect);
}

} // namespace

AppIconCell::AppIconCell(AppIcon icon, QWidget* parent) : QAbstractButton(parent), icon_(icon) {
    setCheckable(true);
    setFixedSize(32, 32);
    setCursor(Qt::PointingHandCursor);
    kit::HoverTip::set(this, displayName(icon));
    setAccessibleName(displayName(icon));
}

void AppIconCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawDesign(painter, icon_, rect(), this);
    if (!isChecked() && !hasFocus())
        return;
    // The ring lies inside the cell's edge; keyboard focus shows it faintly on other cells.
    QColor ring = kit::accentOf(this).text().resolve(this);
    if (!isChecked())
        ring.setAlphaF(0.45);
    QPen pen(ring, 2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
}

AppIconPicker::AppIconPicker(SettingsStore& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (AppIcon icon : allAppIcons) {
        auto* cell = new AppIconCell(icon, this);
        cells_.push_back(cell);
        layout->addWidget(cell, 0, Qt::AlignVCenter);
        // Toggled, not clicked: a screen reader's toggle action checks the cell without a click.
        connect(cell, &QAbstractButton::toggled, this, [this, icon](bool on) {
            if (on && appIconOrDefault(settings_.text(QLatin1String(appIconKey))) != icon)
                settings_.setText(QLatin1String(appIconKey), rawValue(icon));
        });
    }
    kit::makeChoiceGroup({cells_.begin(), cells_.end()}, this);
    connect(&settings, &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String(appIconKey))
            syncSelection();
    });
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
    drawDesign(painter, appIconOrDefault(settings_.text(QLatin1String(appIconKey))), rect(), this);
}

} // namespace orrindel
