#pragma once

#include <QModelIndex>

#include <functional>

class QEvent;
class QListView;
class QMenu;
class QObject;

namespace orrindel {

// Opens a list's row menu when `event` asks for it on the list or its viewport: a context menu
// request at the pointer, for the row under it; from the keyboard, the Menu key or Shift+F10 on
// the list, under the current row. The Menu key comes as a key press where the desktop sends no
// request of its own (through an input method, for one). `menuFor` gives the menu of a row, or
// null for none. True when the event was such a request and is handled.
bool openRowMenu(QListView* list, QObject* watched, QEvent* event,
                 const std::function<QMenu*(const QModelIndex&)>& menuFor);

} // namespace orrindel
