/*
 * Serves the deleted items to a list view from its own copy of the deletion model's rows.
 * refresh() brings that copy up to date and picks the mildest signal that fits. Titles and ids
 * come from the copy, while the date texts are worked out at each request.
 */
#include "app/main/TrashListModel.h"

#include "app/deleting/DeletionModel.h"
#include "app/main/TrashTexts.h"

#include <algorithm>

namespace orrindel {

TrashListModel::TrashListModel(AppModel& model, QObject* parent)
    : QAbstractListModel(parent), model_(model), rows_(model.deletionArea().trashRows()) {}

int TrashListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant TrashListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TrashRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(row.title());
    case Qt::AccessibleTextRole:
        // The model's own clock is used if one is set, otherwise the system time. The text depends
        // on the moment it is asked for.
        return TrashTexts::spokenRow(row, model_.now() ? model_.now()() : Date::now());
    case dateLineRole:
        return TrashTexts::dateLine(row, model_.now() ? model_.now()() : Date::now());
    case idRole:
        return QString::fromStdString(row.id);
    default:
        return {};
    }
}

int TrashListModel::rowOf(const std::string& id) const {
    const auto found =
        std::find_if(rows_.begin(), rows_.end(), [&](const TrashRow& row) { return row.id == id; });
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

void TrashListModel::refresh() {
    const auto& fresh = model_.deletionArea().trashRows();
    // Order counts as well as content, and lists of different length are unequal. Equal ids let
    // the view keep its selection, while other fields may have changed.
    const bool sameIDs =
        std::equal(rows_.begin(), rows_.end(), fresh.begin(), fresh.end(),
                   [](const TrashRow& a, const TrashRow& b) { return a.id == b.id; });
    if (sameIDs) {
        rows_ = fresh;
        // With no rows there is no first or last index to report.
        if (!rows_.empty())
            emit dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    rows_ = fresh;
    endResetModel();
}

} // namespace orrindel
