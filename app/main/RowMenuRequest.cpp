/*
 * Recognises a request for a row's menu among the events of a list and its viewport, finds the row
 * and the point it is meant for, and pops up the menu the caller builds.
 */
#include "app/main/RowMenuRequest.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>

namespace orrindel {

namespace {

// The keys that ask for the focused item's menu on this desktop.
bool asksForMenu(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The keypad flag only tells where a key sits, so it does not count as a modifier.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

} // namespace

bool openRowMenu(QListView* list, QObject* watched, QEvent* event,
                 const std::function<QMenu*(const QModelIndex&)>& menuFor) {
    const bool fromKeys = watched == list && asksForMenu(event);
    const bool requested =
        (watched == list || watched == list->viewport()) && event->type() == QEvent::ContextMenu;
    if (!fromKeys && !requested)
        return false;
    QModelIndex row;
    QPoint at;
    // `fromKeys` is tested first because a key press must not be cast to a context menu event.
    if (fromKeys ||
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        row = list->currentIndex();
        at = list->viewport()->mapToGlobal(list->visualRect(row).center());
    } else {
        at = static_cast<QContextMenuEvent*>(event)->globalPos();
        row = list->indexAt(list->viewport()->mapFromGlobal(at));
    }
    if (QMenu* menu = menuFor(row))
        menu->popup(at);
    // Handled even when there was no menu, so the request goes no further.
    return true;
}

} // namespace orrindel
