/*
 * Appends three export actions to a menu, with their enabled state worked out once, while the menu
 * is filled. Each action keeps its own copy of the project and a guarded pointer to the model, so
 * triggering it does nothing when either is absent.
 */
#include "app/transfer/views/ExportMenuItems.h"

#include "app/application/AppModel.h"
#include "app/application/ExportCommands.h"

#include <QMenu>
#include <QPointer>

namespace orrindel {

void addExportMenuItems(QMenu& menu, AppModel& model, const std::optional<std::string>& project) {
    QPointer<AppModel> owner = &model;
    auto add = [&](const QString& title, bool enabled,
                   void (*command)(AppModel&, const std::string&)) {
        QAction* action = menu.addAction(title);
        action->setEnabled(enabled);
        // The action is the connection's context, so the connection ends with it. The captures are
        // copies because this function has returned by the time it runs.
        QObject::connect(action, &QAction::triggered, action, [owner, project, command] {
            if (owner && project)
                command(*owner, *project);
        });
    };
    const bool canExport = ExportCommands::canExport(model, project);
    add(QStringLiteral("Export .env…"), canExport, &ExportCommands::exportEnv);
    add(QStringLiteral("Copy as .env"), ExportCommands::canCopy(model, project),
        &ExportCommands::copyAsEnv);
    add(QStringLiteral("Export .env.example…"), canExport, &ExportCommands::exportExample);
}

} // namespace orrindel
