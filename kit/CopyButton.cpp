/*
 * Runs the caller's copy on a click and shows the outcome through the icon and accessible name. A
 * success sets copied_ and starts a delay that clears it; a failure leaves everything as it was.
 */
#include "kit/CopyButton.h"

#include "kit/Symbol.h"

#include <QEvent>

namespace orrindel::kit {

CopyButton::CopyButton(const QString& help, Copy copy, Delay delay, QWidget* parent)
    : PlainToolButton(parent), copy_(std::move(copy)), delay_(std::move(delay)) {
    setToolTip(help);
    // Must come before refresh(), which draws the symbol at this width.
    setIconSize(QSize(16, 16));
    connect(this, &QToolButton::clicked, this, &CopyButton::press);
    refresh();
}

QString CopyButton::symbolName() const {
    return copied_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
}

void CopyButton::press() {
    // The button stays usable while a copy runs; every successful answer restarts the mark.
    copy_([this, alive = alive_](bool copied) {
        if (*alive)
            finished(copied);
    });
}

void CopyButton::finished(bool copied) {
    if (!copied)
        return;
    copied_ = true;
    reset_ = delay_(kCheckSeconds, [this] {
        copied_ = false;
        reset_.reset();
        refresh();
    });
    refresh();
}

void CopyButton::changeEvent(QEvent* event) {
    PlainToolButton::changeEvent(event);
    // The icon is a pixmap with the text colour drawn in, so a new palette needs a new one.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void CopyButton::refresh() {
    setAccessibleName(copied_ ? tr("Copied") : tr("Copy"));
    const QColor color = palette().color(QPalette::ButtonText);
    setIcon(QIcon(symbolPixmap(symbolName(), iconSize().width(), color, devicePixelRatioF())));
}

} // namespace orrindel::kit
