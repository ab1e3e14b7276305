/*
 * Turns a project's current sort into menu choices and puts them into a menu. keyChoices() and
 * orderChoices() work out each label, the sort it stands for and whether it is checked, without
 * touching the model. fill() reads the project's sort, makes two groups of actions from those
 * choices, and passes a chosen sort to the editing model.
 */
#include "app/main/SortOptions.h"

#include "app/editing/EditingModel.h"
#include "app/loading/LibraryModel.h"

#include <QActionGroup>
#include <QMenu>
#include <QPointer>

namespace orrindel {

QString SortOptions::keyLabel(SecretSort::Key key) {
    switch (key) {
    case SecretSort::Key::manual:
        return QStringLiteral("Manual");
    case SecretSort::Key::name:
        return QStringLiteral("Name");
    case SecretSort::Key::added:
        return QStringLiteral("Date Added");
    case SecretSort::Key::modified:
        return QStringLiteral("Last Modified");
    }
    return {};
}

QString SortOptions::orderLabel(const SecretSort& sort) {
    switch (sort.key) {
    case SecretSort::Key::manual:
        return {};
    case SecretSort::Key::name:
        return sort.ascending ? QStringLiteral("A to Z") : QStringLiteral("Z to A");
    case SecretSort::Key::added:
    case SecretSort::Key::modified:
        return sort.ascending ? QStringLiteral("Oldest First") : QStringLiteral("Newest First");
    }
    return {};
}

SecretSort SortOptions::choosingKey(SecretSort::Key key) {
    const bool dates = key == SecretSort::Key::added || key == SecretSort::Key::modified;
    // Going from names Z to A to Date Added gives {added, false}, shown as "Newest First"; the
    // earlier direction isn't carried over.
    return {key, !dates};
}

std::vector<SortOptions::Choice> SortOptions::keyChoices(const SecretSort& current) {
    std::vector<Choice> choices;
    for (const auto key : SecretSort::allKeys) {
        const bool checked = key == current.key;
        choices.push_back({keyLabel(key), checked ? current : choosingKey(key), checked});
    }
    return choices;
}

std::vector<SortOptions::Choice> SortOptions::orderChoices(const SecretSort& current) {
    // The empty list makes fill() leave out the whole "Order" section, title included.
    if (current.key == SecretSort::Key::manual)
        return {};
    std::vector<Choice> choices;
    for (const bool ascending : {true, false}) {
        const SecretSort sort{current.key, ascending};
        choices.push_back({orderLabel(sort), sort, current.ascending == ascending});
    }
    return choices;
}

void SortOptions::fill(QMenu& menu, AppModel& model, const std::string& project) {
    menu.clear();
    const SecretSort current = model.library().sortOf(project);
    const bool enabled = !model.changesArePaused();
    // The actions live as long as the menu keeps them, which may be longer than the model. The
    // guarded pointer turns null when the model goes, and the project name is captured as a copy
    // because the parameter is a reference.
    QPointer<AppModel> target(&model);
    auto addGroup = [&](const QString& title, const std::vector<Choice>& choices) {
        menu.addSection(title);
        // An action group is exclusive by default, so checking one choice unchecks the others in
        // its section.
        auto* group = new QActionGroup(&menu);
        for (const Choice& choice : choices) {
            QAction* action = menu.addAction(choice.label);
            action->setCheckable(true);
            action->setChecked(choice.checked);
            // While changes are paused the items are greyed out but still show which sort is in
            // use.
            action->setEnabled(enabled);
            group->addAction(action);
            // The choice in use is left unconnected, so picking it stores nothing and causes no
            // reload. With names Z to A, both "Name" and "Z to A" end here, while "A to Z" is
            // connected.
            if (choice.sort == current)
                continue;
            QObject::connect(action, &QAction::triggered, &menu,
                             [target, project, sort = choice.sort] {
                                 if (target)
                                     target->editingArea().setSort(sort, project);
                             });
        }
    };
    addGroup(QStringLiteral("Sort By"), keyChoices(current));
    if (const auto order = orderChoices(current); !order.empty())
        addGroup(QStringLiteral("Order"), order);
}

} // namespace orrindel
