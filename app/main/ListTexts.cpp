#include "app/main/ListTexts.h"

#include "app/loading/LibraryModel.h"
#include "app/selection/SelectionModel.h"

namespace orrindel::ListTexts {

QString title(const AppModel& model) {
    if (!model.selection().searchText().empty())
        return QStringLiteral("Search");
    if (model.selection().selectedTag())
        return QStringLiteral("#") + QString::fromStdString(*model.selection().selectedTag());
    if (model.selection().selectedProject())
        return QString::fromStdString(*model.selection().selectedProject());
    return QStringLiteral("Orrindel");
}

QString secretCount(int count) {
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" secret") : QStringLiteral(" secrets"));
}

QString sortLabel(SecretSort::Key key) {
    switch (key) {
    case SecretSort::Key::manual:
        return QStringLiteral("Sorted by Manual Order");
    case SecretSort::Key::name:
        return QStringLiteral("Sorted by Name");
    case SecretSort::Key::added:
        return QStringLiteral("Sorted by Date Added");
    case SecretSort::Key::modified:
        return QStringLiteral("Sorted by Last Modified");
    }
    return {};
}

QString deleteProjectAction(const QString& project, int count) {
    return QStringLiteral("Delete %1 and its %2").arg(project, secretCount(count));
}

QString detailPlaceholder(const AppModel& model) {
    if (model.selection().showsRecentlyDeleted())
        return model.library().trashEntries().empty() ? QString()
                                                      : QStringLiteral("Recently Deleted");
    const auto selected = model.selection().selectedSecretIDs().size();
    if (selected >= 2)
        return QStringLiteral("%1 Secrets Selected").arg(selected);
    if (model.selection().selectedSummary())
        return {};
    return QStringLiteral("No Secret Selected");
}

} // namespace orrindel::ListTexts
