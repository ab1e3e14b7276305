/*
 * Draws round accent swatches and keeps the checked one in step with the accent in effect. A
 * choice goes from a swatch's signal to the store; syncSelection() then reads the accent back
 * through accentOf() and sets the checks from it, so the row shows the accent that resulted and
 * not merely the click. The same sync runs when the picker is shown, changes parent or receives
 * the accent change event.
 */
#include "kit/AccentPicker.h"

#include "kit/AccentStore.h"
#include "kit/ChoiceGroup.h"
#include "kit/Environment.h"
#include "kit/FocusRing.h"
#include "kit/HoverTip.h"

#include <QConicalGradient>
#include <QHBoxLayout>
#include <QPainter>
#include <QScopeGuard>

namespace orrindel::kit {
namespace {

constexpr qreal kRing = 24;
constexpr qreal kDisc = 18;
constexpr int kRingGap = 8;

QBrush discBrush(const Accent& accent, const QWidget* widget, const QPointF& centre) {
    if (!accent.fillHex) {
        QConicalGradient wheel(centre, 0);
        const QColor colors[] = {Qt::red,  QColor(0xFF8C00), Qt::yellow,     Qt::green,
                                 Qt::blue, QColor(0x8E44AD), QColor(Qt::red)};
        // Seven colours make six steps, so the second sits at 1/6; red stands at both 0 and 1,
        // which closes the wheel without a seam.
        const int stops = static_cast<int>(std::size(colors)) - 1;
        for (int i = 0; i <= stops; ++i)
            wheel.setColorAt(static_cast<qreal>(i) / stops, colors[i]);
        return wheel;
    }
    return accent.fill().resolve(widget);
}

} // namespace

AccentCircle::AccentCircle(Accent accent, QWidget* parent)
    : QAbstractButton(parent), accent_(std::move(accent)) {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void AccentCircle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(discBrush(accent_, this, centre));
    painter.drawEllipse(centre, kDisc / 2, kDisc / 2);
    if (isChecked()) {
        // Stroked inside the ring's 24-pixel circle.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(accent_.fill().resolve(this), 2));
        // The 2-pixel pen on radius 11 covers 10 to 12, leaving a 1-pixel gap around the disc of
        // radius 9.
        painter.drawEllipse(centre, kRing / 2 - 1, kRing / 2 - 1);
    }
    if (hasFocus()) {
        QRectF ring(0, 0, kRing, kRing);
        ring.moveCenter(centre);
        FocusRing::paintAround(painter, ring, kRing / 2, this);
    }
}

QSize AccentCircle::sizeHint() const {
    // The ring's circle with room for the focus ring around it.
    const int side = static_cast<int>(kRing + 2 * FocusRing::kWidth);
    return {side, side};
}

AccentPicker::AccentPicker(AccentStore& store, const std::vector<Accent>& presets, QWidget* parent)
    : AccentPicker(
          store, presets, [](const Accent& accent) { return new AccentCircle(accent); }, parent) {}

AccentPicker::AccentPicker(AccentStore& store, const std::vector<Accent>& presets, Swatch swatch,
                           QWidget* parent)
    : QWidget(parent), presets_(presets) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The swatches' rings stand kRingGap apart; each swatch's margin makes up part of it.
    layout->setSpacing(kRingGap - 2 * static_cast<int>(FocusRing::kWidth));
    for (const Accent& accent : presets_) {
        QAbstractButton* button = swatch(accent);
        button->setParent(this);
        HoverTip::set(button, accent.name);
        button->setAccessibleName(accent.name);
        // Toggled, not clicked, so a screen reader's toggle action and the arrow keys choose the
        // accent too; checked stands for "selected", and the accent in effect decides it.
        connect(button, &QAbstractButton::toggled, this, [this, &store, id = accent.id](bool on) {
            // A swatch toggled off is the old choice giving way, and a toggle during a sync comes
            // from setChecked(); storing either would overwrite the user's choice.
            if (!on || syncing_)
                return;
            store.setStoredID(id);
            syncSelection();
        });
        // A click on the accent already chosen (the fallback, while none is stored) stores it.
        connect(button, &QAbstractButton::clicked, this, [this, &store, id = accent.id] {
            // A click that changes the check emits toggled first, so the id is normally stored by
            // now and this test avoids a second write and a second change signal.
            if (syncing_ || store.storedID() == id)
                return;
            store.setStoredID(id);
            syncSelection();
        });
        layout->addWidget(button, 0, Qt::AlignVCenter);
        // Swatch i stands for preset i; syncSelection() pairs the two lists by index, so both must
        // keep the same order and length.
        swatches_.push_back(button);
    }
    layout->addStretch();
    makeChoiceGroup(swatches_, this);
    syncSelection();
}

bool AccentPicker::event(QEvent* event) {
    if (event->type() == accentChangeEvent() || event->type() == QEvent::ParentChange)
        syncSelection();
    return QWidget::event(event);
}

void AccentPicker::showEvent(QShowEvent* event) {
    syncSelection();
    QWidget::showEvent(event);
}

void AccentPicker::syncSelection() {
    const QString current = accentOf(this).id;
    // setChecked() emits toggled before it returns, so the flag has to be up before the loop; the
    // guard lowers it again however the function is left.
    syncing_ = true;
    const auto done = qScopeGuard([this] { syncing_ = false; });
    for (std::size_t i = 0; i < swatches_.size(); ++i)
        swatches_[i]->setChecked(presets_[i].id == current);
}

} // namespace orrindel::kit
