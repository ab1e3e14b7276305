#include "app/main/SidebarListModel.h"

namespace orrindel {

SidebarListModel::SidebarListModel(AppModel& model, QObject* parent)
    : QAbstractListModel(parent), model_(model), rows_(build()) {}

std::vector<SidebarListModel::Row> SidebarListModel::build() const {
    std::vector<Row> rows;
    rows.push_back({RowKind::header, QStringLiteral("Projects")});
    for (const auto& project : model_.projects()) {
        const auto found = model_.countsByProject().find(project);
        rows.push_back({RowKind::project, QString::fromStdString(project),
                        found == model_.countsByProject().end() ? 0 : found->second});
    }
    if (!model_.allTags().empty()) {
        rows.push_back({RowKind::header, QStringLiteral("Tags")});
        for (const auto& tag : model_.allTags())
            rows.push_back({RowKind::tag, QString::fromStdString(tag.name), tag.count});
    }
    rows.push_back({RowKind::recentlyDeleted, QStringLiteral("Recently Deleted"),
                    static_cast<int>(model_.trashRows().size())});
    return rows;
}

void SidebarListModel::refresh() {
    auto rows = build();
    if (rows == rows_)
        return;
    if (rows.size() == rows_.size()) {
        rows_ = std::move(rows);
        emit dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int SidebarListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SidebarListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.text;
    case kindRole:
        return static_cast<int>(row.kind);
    case badgeRole:
        return row.badge;
    case symbolRole:
        switch (row.kind) {
        case RowKind::project:
            return row.text == QStringLiteral("shared") ? QStringLiteral("person.2")
                                                        : QStringLiteral("folder");
        case RowKind::tag:
            return QStringLiteral("number");
        case RowKind::recentlyDeleted:
            return QStringLiteral("trash");
        case RowKind::header:
            return QString();
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags SidebarListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (rows_[static_cast<std::size_t>(index.row())].kind == RowKind::header)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

std::optional<SidebarItem> SidebarListModel::itemAt(int row) const {
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    const Row& r = rows_[static_cast<std::size_t>(row)];
    switch (r.kind) {
    case RowKind::project:
        return SidebarItem::project(r.text.toStdString());
    case RowKind::tag:
        return SidebarItem::tag(r.text.toStdString());
    case RowKind::recentlyDeleted:
        return SidebarItem::recentlyDeleted();
    case RowKind::header:
        return std::nullopt;
    }
    return std::nullopt;
}

int SidebarListModel::rowOf(const SidebarItem& item) const {
    for (int row = 0; row < rowCount(); ++row) {
        if (itemAt(row) == item)
            return row;
    }
    return -1;
}

} // namespace orrindel
