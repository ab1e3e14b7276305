#pragma once

#include <string>

class QMenu;

namespace orrindel {

class AppModel;

// The choice of one project's sort: "Sort By" (Manual, Name, Date Added, Last Modified) and,
// unless the order is manual, "Order". Added to `menu` as two titled groups of checkable items
// that show the project's stored sort; choosing one writes it. Disabled while changes are
// paused. Serves the list's sort menu and the menu bar's "Sort By".
void addSortOptions(QMenu* menu, AppModel& model, const std::string& project);

} // namespace orrindel
