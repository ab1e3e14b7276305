#pragma once

#include "core/files/FileHistoryEntry.h"
#include "core/store/Date.h"

#include <QAbstractListModel>

#include <functional>
#include <vector>

namespace orrindel {

// The File History as rows of the File Changes list, newest first.
class FileChangesListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    enum Role {
        subtitleRole = Qt::UserRole + 1,
        // "Undo", or "Restore" for bytes that were found rather than written.
        actionTitleRole,
        // A saved "before" copy exists to be shown.
        hasSavedCopyRole,
        entryIDRole,
    };

    explicit FileChangesListModel(std::function<Date()> now, QObject* parent = nullptr);

    void setEntries(const std::vector<FileHistoryEntry>& entries);
    const FileHistoryEntry& entry(int row) const { return entries_.at(static_cast<size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    static QString subtitle(const FileHistoryEntry& entry, Date now);

  private:
    std::function<Date()> now_;
    std::vector<FileHistoryEntry> entries_;
};

} // namespace orrindel
