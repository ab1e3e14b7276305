#pragma once

#include "app/model/AppModel.h"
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
