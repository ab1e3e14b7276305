#pragma once

#include <QModelIndex>

#include <functional>

class QEvent;
class QListView;
class QMenu;
class QObject;

namespace orrindel {

// Opens a list's row menu when `event` asks for a context menu on the list or its viewport: at
// the pointer for the row under it, or from the keyboard (the Menu key, Shift+F10) under the
// current row. `menuFor` gives the menu of a row, or null for none. True when the event was
// such a request and is handled.
bool openRowMenu(QListView* list, QObject* watched, QEvent* event,
                 const std::function<QMenu*(const QModelIndex&)>& menuFor);

} // namespace orrindel
