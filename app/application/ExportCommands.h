#pragma once

#include "app/model/Panels.h"

#include <optional>
#include <string>

namespace orrindel {

class AppModel;

// The three export commands for one project, as the menus offer them: export .env, copy as
// .env lines and export .env.example. Each runs on the main thread and returns at once.
namespace ExportCommands {

// Asks for the folder of the project's `fileName`, starting where the last one was chosen, and
// gives the file in the chosen folder; a cancelled panel gives none and remembers nothing.
void chooseExportFolder(AppModel& model, const std::string& project, const std::string& fileName,
                        Panels::Done done);

// A project is the subject and nothing blocks an export.
bool canExport(const AppModel& model, const std::optional<std::string>& project);
// The same, while no other copy or export waits for the owner.
bool canCopy(const AppModel& model, const std::optional<std::string>& project);

void exportEnv(AppModel& model, const std::string& project);
void copyAsEnv(AppModel& model, const std::string& project);
void exportExample(AppModel& model, const std::string& project);

} // namespace ExportCommands
} // namespace orrindel
