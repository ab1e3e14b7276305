#pragma once

#include "kit/ListView.h"

namespace orrindel {

// The sidebar's list: the keys that move through it (the arrows, Page Up and Down, Home, End)
// pass over the headings, which can't be chosen, to the next project, tag or Recently Deleted.
class SidebarListView : public kit::ListView {
    Q_OBJECT
  public:
    using kit::ListView::ListView;

  protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};

} // namespace orrindel
