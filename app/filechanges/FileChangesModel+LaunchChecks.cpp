/*
 * Runs two checks on the File History and reports what they find. One looks up interrupted writes,
 * drops those whose ids are already stored in the settings, and raises a single host alert for the
 * rest. The other gathers the shell's candidate files and the agents' instruction files, has old
 * side copies next to them imported, reloads the list, and puts copies that were skipped into the
 * settings alert. Both take an optional home folder that replaces the one in the services.
 */
#include "app/filechanges/FileChangesModel.h"

#include "app/filechanges/FileChangesHost.h"
#include "app/model/DisplayPath.h"
#include "app/model/SettingsStore.h"
#include "core/files/AgentInstructions.h"
#include "core/files/FileUndo.h"
#include "core/files/LegacyImport.h"
#include "core/tool/ShellCompletion.h"

#include <algorithm>
#include <set>

namespace orrindel {

namespace {
const QString kReportedKey = QStringLiteral("reportedInterruptedWrites");
}

void FileChangesModel::reportInterruptedWrites(std::optional<std::filesystem::path> home) {
    const std::filesystem::path folder = home.value_or(services_.home);
    std::set<std::string> reported;
    for (const QString& id : services_.defaults.value(kReportedKey).toStringList())
        reported.insert(id.toStdString());
    std::vector<FileHistoryEntry> fresh;
    for (auto& entry : FileUndo::interruptedWrites(services_.history)) {
        // With a and c stored and the writes c and b interrupted, only b is fresh, and a, b, c is
        // stored afterwards.
        if (!reported.contains(entry.id))
            fresh.push_back(std::move(entry));
    }
    // Returning here leaves both the setting and the host's alert untouched when there is nothing
    // new to tell.
    if (fresh.empty())
        return;
    for (const auto& entry : fresh)
        reported.insert(entry.id);
    // A std::set iterates in ascending byte order, which is the stored order.
    QStringList stored;
    for (const auto& id : reported)
        stored.push_back(QString::fromStdString(id));
    // The whole merged set is written, so earlier ids stay known and their writes aren't announced
    // again.
    services_.defaults.setValue(kReportedKey, stored);
    std::string files;
    for (const auto& entry : fresh)
        files += "\n" + displayPathInHome(entry.path, folder);
    services_.host.setAlert(
        AppAlert::make("A change to your files may not have finished",
                       "Orrindel may have been stopped while writing:" + files +
                           "\n\nIt holds only part of the change now. The content from "
                           "before is saved: open Settings > File Changes to undo the "
                           "change."));
}

void FileChangesModel::importLegacyCopies(std::optional<std::filesystem::path> home) {
    const std::filesystem::path folder = home.value_or(services_.home);
    std::vector<std::filesystem::path> files = ShellCompletion::candidateFiles(folder);
    for (const auto& agent : AgentInstructions::agents(folder))
        files.push_back(agent.file);
    const auto result = FileUndo::LegacyImport::run(files, services_.history);
    // Reloading comes before the early return, because imported entries must reach the list even
    // when no copy was skipped.
    reloadFileHistory();
    if (result.skipped.empty())
        return;
    std::string lines;
    for (const auto& skipped : result.skipped) {
        if (!lines.empty())
            lines += "\n";
        lines += displayPathInHome(skipped.path, folder) + ": " + skipped.reason;
    }
    setSettingsAlert(AppAlert::make("Some old copies weren't added to File History",
                                    "Older versions of Orrindel left these copies next to your "
                                    "files. They are still there, untouched, but aren't listed in "
                                    "Settings > File Changes:\n\n" +
                                        lines));
}

} // namespace orrindel
