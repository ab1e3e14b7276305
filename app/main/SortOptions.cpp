#include "app/main/SortOptions.h"

#include "app/model/AppModel.h"

#include <QActionGroup>
#include <QMenu>

namespace orrindel {

namespace {

using Key = SecretSort::Key;

QString label(Key key) {
    switch (key) {
    case Key::manual:
        return QStringLiteral("Manual");
    case Key::name:
        return QStringLiteral("Name");
    case Key::added:
        return QStringLiteral("Date Added");
    case Key::modified:
        return QStringLiteral("Last Modified");
    }
    return {};
}

// The direction a key starts with: dates show the latest first.
bool startsAscending(Key key) {
    return key == Key::manual || key == Key::name;
}

QString orderLabel(Key key, bool ascending) {
    if (key == Key::name)
        return ascending ? QStringLiteral("A to Z") : QStringLiteral("Z to A");
    return ascending ? QStringLiteral("Oldest First") : QStringLiteral("Newest First");
}

SecretSort currentSort(const AppModel& model, const std::string& project) {
    auto found = model.projectMetadata().find(project);
    if (found == model.projectMetadata().end() || !found->second.sort)
        return SecretSort::standard();
    return *found->second.sort;
}

} // namespace

void addSortOptions(QMenu* menu, AppModel& model, const std::string& project) {
    const SecretSort sort = currentSort(model, project);
    const bool paused = model.changesArePaused();

    menu->addSection(QStringLiteral("Sort By"));
    auto* keys = new QActionGroup(menu);
    for (Key key : SecretSort::allKeys) {
        QAction* item = menu->addAction(label(key));
        item->setCheckable(true);
        item->setChecked(sort.key == key);
        item->setEnabled(!paused);
        keys->addAction(item);
        QObject::connect(item, &QAction::triggered, &model, [&model, project, key] {
            model.setSort(SecretSort{key, startsAscending(key)}, project);
        });
    }
    if (sort.key == Key::manual)
        return;
    menu->addSection(QStringLiteral("Order"));
    auto* order = new QActionGroup(menu);
    for (bool ascending : {true, false}) {
        QAction* item = menu->addAction(orderLabel(sort.key, ascending));
        item->setCheckable(true);
        item->setChecked(sort.ascending == ascending);
        item->setEnabled(!paused);
        order->addAction(item);
        QObject::connect(item, &QAction::triggered, &model,
                         [&model, project, key = sort.key, ascending] {
                             model.setSort(SecretSort{key, ascending}, project);
                         });
    }
}

} // namespace orrindel
