/*
 * Builds the context menu for a set of secrets. What is enabled is settled once, from the model's
 * state at that moment, and the actions carry their own copies of the secrets, so a later change
 * of selection doesn't alter what they act on. Copying goes to the editing area; moving and
 * deleting go through the requests passed in.
 */
#include "app/main/SecretRowMenu.h"

#include "app/editing/EditingModel.h"

#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace orrindel {

std::vector<std::string> SecretRowMenu::moveTargets(const AppModel& model,
                                                    const std::vector<SecretSummary>& secrets) {
    std::vector<std::string> targets;
    for (const auto& project : model.projects()) {
        // With projects a and b, secrets that are all in a give just b; one secret in a and one in
        // b give both.
        const bool someElsewhere =
            std::any_of(secrets.begin(), secrets.end(),
                        [&](const SecretSummary& secret) { return secret.project != project; });
        if (someElsewhere)
            targets.push_back(project);
    }
    return targets;
}

QMenu* SecretRowMenu::build(AppModel& model, std::vector<SecretSummary> secrets,
                            const MoveRequest& move, const DeleteRequest& remove, QWidget* parent) {
    auto* menu = new QMenu(parent);
    const bool dirty = model.detailHasUnsavedChanges();
    // Unsaved input holds back copying, moving and deleting; paused changes hold back the last
    // two.
    const bool blocked = dirty || model.changesArePaused();
    // Becomes null if the model is destroyed while the menu is still there, and the copy actions
    // then do nothing.
    QPointer<AppModel> target(&model);

    QAction* copyNames = menu->addAction(secrets.size() == 1 ? QStringLiteral("Copy Name")
                                                             : QStringLiteral("Copy Names"));
    copyNames->setEnabled(!dirty);
    QObject::connect(copyNames, &QAction::triggered, menu, [target, secrets] {
        if (target)
            target->editingArea().copyNames(secrets);
    });

    if (secrets.size() == 1) {
        QAction* copyValue = menu->addAction(QStringLiteral("Copy Value"));
        copyValue->setEnabled(!dirty && secrets.front().metadata.kind == SecretKind::text);
        QObject::connect(copyValue, &QAction::triggered, menu, [target, secret = secrets.front()] {
            if (target)
                target->editingArea().copyValue(secret, [](bool) {});
        });
    }

    QMenu* moveMenu = menu->addMenu(QStringLiteral("Move to"));
    const auto targets = moveTargets(model, secrets);
    // An empty request counts as false, and the disabled submenu keeps its actions from calling
    // it.
    moveMenu->setEnabled(!blocked && !targets.empty() && move);
    for (const auto& project : targets) {
        QAction* action = moveMenu->addAction(QString::fromStdString(project));
        QObject::connect(action, &QAction::triggered, menu,
                         [move, secrets, project] { move(secrets, project); });
    }

    menu->addSeparator();
    QAction* deleteAction = menu->addAction(QStringLiteral("Delete\u2026"));
    deleteAction->setEnabled(!blocked);
    QObject::connect(deleteAction, &QAction::triggered, menu,
                     [remove, secrets] { remove(secrets); });
    return menu;
}

} // namespace orrindel
