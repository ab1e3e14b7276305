#pragma once

#include "app/application/AppModel.h"
#include "app/model/SidebarItem.h"

#include <QAbstractListModel>

#include <optional>
#include <vector>

namespace orrindel {

// The sidebar's rows over the model: "Projects" and its projects, "Tags" and its tags (left out
// without tags), then Recently Deleted. Section headers are rows that cannot be selected.
class SidebarListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    enum Role { kindRole = Qt::UserRole + 1, badgeRole, symbolRole };
    enum class RowKind { header, project, tag, recentlyDeleted };

    explicit SidebarListModel(AppModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Drags and drops: a project row is dragged as its project's payload; secrets dropped on a
    // project are moved there (copied with the copy action), on a tag they are tagged; a project
    // dropped on a project row or between project rows changes the project order.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    // The offset among the projects of an insertion row of the list; none outside the projects.
    std::optional<int> projectOffset(int row) const;

    // The item a row selects; none for headers.
    std::optional<SidebarItem> itemAt(int row) const;
    // The row of an item, or -1.
    int rowOf(const SidebarItem& item) const;

    // Reads the model again; only when the rows differ.
    void refresh();

  private:
    struct Row {
        RowKind kind;
        QString text;
        int badge = 0;
        friend bool operator==(const Row&, const Row&) = default;
    };
    std::vector<Row> build() const;

    AppModel& model_;
    std::vector<Row> rows_;
};

} // namespace orrindel
