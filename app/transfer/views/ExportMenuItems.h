#pragma once

#include <optional>
#include <string>

class QMenu;

namespace orrindel {

class ExportModel;

// Adds "Export .env…", "Copy as .env" and "Export .env.example…" for the project to the menu,
// each enabled only when it may start now; with no project all three are disabled.
void addExportMenuItems(QMenu& menu, ExportModel& model, const std::optional<std::string>& project);

} // namespace orrindel
