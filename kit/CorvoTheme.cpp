/*
 * Carries one accent to each registered window by two routes: setAccent and the highlight in the
 * window's palette. Registering refreshes a window at once; later the store's signal refreshes
 * them all, and the event filter refreshes a single one whose palette changed.
 */
#include "kit/CorvoTheme.h"

#include "kit/AccentStore.h"
#include "kit/Environment.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace orrindel::kit {

CorvoTheme::CorvoTheme(AccentStore& store, Accent fallback, QObject* parent)
    : QObject(parent), store_(store), fallback_(std::move(fallback)) {
    connect(&store_, &AccentStore::changed, this, &CorvoTheme::refreshAll);
}

Accent CorvoTheme::accent() const {
    return AccentStore::accent(store_.storedID(), fallback_);
}

void CorvoTheme::apply(QWidget* window) {
    // A repeated call for the same window only refreshes it and adds no second entry.
    if (!windows_.contains(window)) {
        windows_.append(window);
        window->installEventFilter(this);
    }
    refresh(window);
}

bool CorvoTheme::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::PaletteChange && !refreshing_) {
        if (auto* window = qobject_cast<QWidget*>(watched))
            refresh(window);
    }
    return QObject::eventFilter(watched, event);
}

void CorvoTheme::refreshAll() {
    // Entries turn null when their window is destroyed, and refresh() dereferences what it is
    // given.
    windows_.removeAll(nullptr);
    for (const QPointer<QWidget>& window : windows_)
        refresh(window);
}

void CorvoTheme::refresh(QWidget* window) {
    const Accent resolved = accent();
    setAccent(window, resolved);

    // The desktop's own highlight stays for the system accent and for any accent without both
    // fills; otherwise selection and the focus ring take the accent's fill.
    QColor highlight = QApplication::palette(window).color(QPalette::Active, QPalette::Highlight);
    if (resolved.fillHex && resolved.darkFillHex)
        highlight =
            DynamicColor{*resolved.fillHex, *resolved.darkFillHex}.resolve(window->palette());
    QPalette palette = window->palette();
    if (palette.color(QPalette::Active, QPalette::Highlight) == highlight &&
        palette.color(QPalette::Inactive, QPalette::Highlight) == highlight)
        return;
    palette.setColor(QPalette::Active, QPalette::Highlight, highlight);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, highlight);
    // setPalette delivers the palette change before it returns; the flag stops the event filter
    // from starting another refresh inside this one.
    refreshing_ = true;
    window->setPalette(palette);
    refreshing_ = false;
}

} // namespace orrindel::kit
