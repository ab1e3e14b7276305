#include "app/main/ListTexts.h"

#include "app/loading/LibraryModel.h"

namespace orrindel::ListTexts {

QString title(const AppModel& model) {
    if (!model.searchText().empty())
        return QStringLiteral("Search");
    if (model.selectedTag())
        return QStringLiteral("#") + QString::fromStdString(*model.selectedTag());
    if (model.selectedProject())
        return QString::fromStdString(*model.selectedProject());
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
    if (model.showsRecentlyDeleted())
        return model.library().trashEntries().empty() ? QString()
                                                      : QStringLiteral("Recently Deleted");
    const auto selected = model.selectedSecretIDs().size();
    if (selected >= 2)
        return QStringLiteral("%1 Secrets Selected").arg(selected);
    if (model.selectedSummary())
        return {};
    return QStringLiteral("No Secret Selected");
}

} // namespace orrindel::ListTexts
