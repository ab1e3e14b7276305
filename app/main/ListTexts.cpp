/*
 * Words the texts around the secret list from the model's current state or from the arguments. The
 * functions keep nothing between calls, so a text is only as fresh as its last call.
 */
#include "app/main/ListTexts.h"

#include "app/loading/LibraryModel.h"
#include "app/main/SortOptions.h"
#include "app/model/ShownText.h"
#include "app/selection/SelectionModel.h"

namespace orrindel::ListTexts {

QString title(const AppModel& model) {
    if (!model.selection().searchText().empty())
        return QStringLiteral("Search");
    if (model.selection().selectedTag())
        return QStringLiteral("#") + shownQText(*model.selection().selectedTag());
    if (model.selection().selectedProject())
        return shownQText(*model.selection().selectedProject());
    return QStringLiteral("Orrindel");
}

QString secretCount(int count) {
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" secret") : QStringLiteral(" secrets"));
}

QString sortLabel(const SecretSort& sort) {
    // The manual order has no direction to name, so this case returns before the order label is
    // asked for.
    if (sort.key == SecretSort::Key::manual)
        return QStringLiteral("Sorted by Manual Order");
    return QStringLiteral("Sorted by %1, %2")
        .arg(SortOptions::keyLabel(sort.key), SortOptions::orderLabel(sort));
}

QString deleteProjectAction(const QString& project, int count) {
    // One arg call fills both places in a single pass, so a project named "a%2" with a count of 1
    // gives "Delete a%2 and its 1 secret".
    return QStringLiteral("Delete %1 and its %2").arg(project, secretCount(count));
}

QString detailPlaceholder(const AppModel& model) {
    if (model.selection().showsRecentlyDeleted())
        return model.library().trashEntries().empty() ? QString()
                                                      : QStringLiteral("Recently Deleted");
    const auto selected = model.selection().selectedSecretIDs().size();
    // Asked before the summary, so a multiple selection gives its count whatever the summary
    // holds.
    if (selected >= 2)
        return QStringLiteral("%1 Secrets Selected").arg(selected);
    if (model.selection().selectedSummary())
        return {};
    return QStringLiteral("No Secret Selected");
}

} // namespace orrindel::ListTexts
