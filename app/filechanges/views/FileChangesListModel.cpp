/*
 * Keeps its own copy of the history entries and answers each role from the entry at the row's
 * position. The order is the one passed to setEntries(), which replaces the whole list at once.
 * Texts that depend on the time are worked out when asked for, not stored.
 */
#include "app/filechanges/views/FileChangesListModel.h"

#include "app/model/DisplayPath.h"
#include "app/model/RelativeDate.h"

namespace orrindel {

FileChangesListModel::FileChangesListModel(std::function<Date()> now, QObject* parent)
    : QAbstractListModel(parent), now_(std::move(now)) {}

void FileChangesListModel::setEntries(const std::vector<FileHistoryEntry>& entries) {
    // Relative dates are computed as rows are built, so every rebuild refreshes them.
    beginResetModel();
    // The swap must sit inside the reset: the view drops its accessibility parts on the signal
    // sent before it, while the old rows still exist.
    entries_ = entries;
    endResetModel();
}

// The list is flat, so a valid parent has no rows.
int FileChangesListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

// The time is passed in, so one entry and one time give the same age on every call within a
// reading.
QString FileChangesListModel::subtitle(const FileHistoryEntry& entry, Date now) {
    QString text =
        QString::fromStdString(entry.action) + QStringLiteral(", ") + relativeDate(entry.date, now);
    if (entry.isFinding())
        text += QStringLiteral(". Orrindel didn't write this. Restoring puts it back as found, "
                               "which may be incomplete.");
    return text;
}

QVariant FileChangesListModel::data(const QModelIndex& index, int role) const {
    // This check comes before entry(), whose at() throws for a row out of range.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const FileHistoryEntry& e = entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(displayPath(e.path));
    case Qt::AccessibleTextRole:
        // Several changes of one file sound different: the change follows the path.
        return QString::fromStdString(displayPath(e.path)) + QStringLiteral(", ") +
               QString::fromStdString(e.action);
    case Qt::ToolTipRole:
        return fullDate(e.date);
    case subtitleRole:
        return subtitle(e, now_());
    case actionTitleRole:
        return e.isFinding() ? QStringLiteral("Restore") : QStringLiteral("Undo");
    case hasSavedCopyRole:
        // Tests only that a hash is recorded; the saved copy itself isn't looked up.
        return e.beforeSHA256.has_value();
    case entryIDRole:
        return QString::fromStdString(e.id);
    default:
        return {};
    }
}

} // namespace orrindel
