/*
 * Flattens the library's projects and tags and the count of deleted items into one list of rows,
 * and answers the view from that copy. A change in the model shows once refresh() has built the
 * rows again and found them different. Painting, drags, drops and selection look rows up by number
 * in the same copy. Drops are checked here and then handed to SidebarDrops, which gets the moving
 * model to work on.
 */
#include "app/main/SidebarListModel.h"

#include "app/deleting/DeletionModel.h"
#include "app/loading/LibraryModel.h"
#include "app/model/ShownText.h"
#include "app/moving/DragPayload.h"
#include "app/moving/MovingModel.h"
#include "app/moving/SidebarDrops.h"

#include <QMimeData>

namespace orrindel {

SidebarListModel::SidebarListModel(AppModel& model, QObject* parent)
    : QAbstractListModel(parent), model_(model), rows_(build()) {}

// The result is never empty, as the first header and Recently Deleted are added in every case. The
// projects stand together in one run, which projectOffset() relies on.
std::vector<SidebarListModel::Row> SidebarListModel::build() const {
    std::vector<Row> rows;
    rows.push_back({RowKind::header, QStringLiteral("Projects")});
    for (const auto& project : model_.library().projects()) {
        // The counts may have no entry for a project; it then gets 0, which the row delegate draws
        // as no badge.
        const auto found = model_.library().countsByProject().find(project);
        rows.push_back({RowKind::project, QString::fromStdString(project),
                        found == model_.library().countsByProject().end() ? 0 : found->second});
    }
    if (!model_.library().allTags().empty()) {
        rows.push_back({RowKind::header, QStringLiteral("Tags")});
        for (const auto& tag : model_.library().allTags())
            rows.push_back({RowKind::tag, QString::fromStdString(tag.name), tag.count});
    }
    rows.push_back({RowKind::recentlyDeleted, QStringLiteral("Recently Deleted"),
                    static_cast<int>(model_.deletionArea().trashRows().size())});
    return rows;
}

void SidebarListModel::refresh() {
    auto rows = build();
    if (rows == rows_)
        return;
    // With an equal number of rows the view is told of changed data instead of a reset, so it
    // keeps its selection and current row. These stay at their row numbers: if two projects swap
    // places, the selected row number is the same but shows the other project.
    if (rows.size() == rows_.size()) {
        rows_ = std::move(rows);
        emit dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    // A different number of rows needs the reset, which makes views drop their selection and
    // current index. The rows must be swapped between the two calls.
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
        // A tag or project comes from the stored items; the row's text stays the name itself.
        return shownQText(row.text.toStdString());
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
    // Between rows: a project may land among the projects.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    const Qt::ItemFlags choosable = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (row.kind) {
    case RowKind::header:
        return Qt::ItemIsEnabled;
    case RowKind::project:
        // The project named "shared" can't be dragged, and no project can while changes are
        // paused. Both cases still accept drops by their flags; during a pause canDropMimeData()
        // is what turns a drop away.
        if (row.text != QStringLiteral("shared") && !model_.changesArePaused())
            return choosable | Qt::ItemIsDropEnabled | Qt::ItemIsDragEnabled;
        return choosable | Qt::ItemIsDropEnabled;
    case RowKind::tag:
        return choosable | Qt::ItemIsDropEnabled;
    case RowKind::recentlyDeleted:
        return choosable;
    }
    return choosable;
}

QStringList SidebarListModel::mimeTypes() const {
    return {QString::fromLatin1(DragPayload::mimeType)};
}

// One project is dragged at a time: the first index that may be dragged supplies the payload and
// the rest are ignored. The payload is recorded with the moving model before Qt gets the data.
// Without such a row the result is null, and Qt's view starts no drag.
QMimeData* SidebarListModel::mimeData(const QModelIndexList& indexes) const {
    for (const QModelIndex& index : indexes) {
        const Row& row = rows_[static_cast<std::size_t>(index.row())];
        if (row.kind != RowKind::project || !(flags(index) & Qt::ItemIsDragEnabled))
            continue;
        const std::string payload = DragPayload::forProject(row.text.toStdString());
        model_.movingArea().recordDrag(payload);
        return DragPayload::toMimeData(payload);
    }
    return nullptr;
}

Qt::DropActions SidebarListModel::supportedDragActions() const {
    return Qt::MoveAction;
}

Qt::DropActions SidebarListModel::supportedDropActions() const {
    return Qt::MoveAction | Qt::CopyAction;
}

bool SidebarListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                       const QModelIndex&) const {
    // Looks at the payload and the pause alone, not at the position, so dropMimeData() still has
    // to refuse rows that take no drop.
    return DragPayload::fromMimeData(data).has_value() && !model_.changesArePaused();
}

bool SidebarListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                    const QModelIndex& parent) {
    // This check also makes sure that the payload can be read, which the dereference below depends
    // on.
    if (!canDropMimeData(data, action, row, 0, parent))
        return false;
    const std::vector<std::string> dropped{*DragPayload::fromMimeData(data)};
    // A valid parent means the drop landed on a row. Otherwise it fell between rows, and the row
    // number is the place to insert at, or -1 for the empty area.
    if (parent.isValid()) {
        const Row& target = rows_[static_cast<std::size_t>(parent.row())];
        const std::string name = target.text.toStdString();
        if (target.kind == RowKind::project)
            return SidebarDrops::onProject(model_.movingArea(), dropped, name,
                                           action == Qt::CopyAction);
        if (target.kind == RowKind::tag)
            return SidebarDrops::onTag(model_.movingArea(), dropped, name);
        return false;
    }
    const auto offset = projectOffset(row);
    return offset && SidebarDrops::betweenProjects(model_.movingArea(), dropped, *offset);
}

std::optional<int> SidebarListModel::projectOffset(int row) const {
    int first = -1;
    int count = 0;
    for (int r = 0; r < rowCount(); ++r) {
        if (rows_[static_cast<std::size_t>(r)].kind != RowKind::project)
            continue;
        if (first < 0)
            first = r;
        ++count;
    }
    // With the header at 0 and three projects at rows 1 to 3, first is 1 and count is 3. Row 1
    // gives offset 0 and row 4, just below the last project, gives 3; rows 0 and 5 give none, and
    // so does -1.
    if (first < 0 || row < first || row > first + count)
        return std::nullopt;
    return row - first;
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
        // A header's itemAt() is empty and so never equals an item, which lets the search pass
        // over headers.
        if (itemAt(row) == item)
            return row;
    }
    return -1;
}

} // namespace orrindel
