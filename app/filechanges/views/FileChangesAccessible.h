#pragma once

#include "app/filechanges/views/FileChangesListView.h"

class QAccessibleInterface;

namespace orrindel {

// What a screen reader finds in the File Changes list: the list, each row an item named for its
// file (its subtitle the description), and in each row its two buttons, which can be pressed
// and focused through the accessibility interface as well. Rows and buttons scrolled out of
// view are reported as off screen.
void installFileChangesAccessibility();

QAccessibleInterface* makeFileChangeRowAccessible(FileChangesListView* list, int row);
QAccessibleInterface* makeFileChangeButtonAccessible(FileChangesListView* list, int row,
                                                     FileChangesListView::Button button);

} // namespace orrindel
