/*
 * Holds a snapshot of the visible secrets and serves it to a view as rows. refresh() replaces the
 * snapshot; hover, the copied mark and the selection lie outside it and are looked up when data()
 * is called, so a change there shows once repaint() or setHoveredRow() has told the view. A drag
 * leaves as a payload of ids and a drop is handed to the moving area, so a new order reaches the
 * rows through a later refresh().
 */
#include "app/main/SecretListModel.h"

#include "app/editing/EditingModel.h"
#include "app/loading/LibraryModel.h"
#include "app/model/ShownText.h"
#include "app/moving/DragPayload.h"
#include "app/moving/MovingModel.h"
#include "app/selection/SelectionModel.h"

#include <QMimeData>
#include <QStringList>

#include <algorithm>

namespace orrindel {

namespace {

QString detailText(const SecretSummary& summary) {
    // A note with text wins over the file name. simplified() folds its line breaks and runs of
    // spaces into single spaces, since the row gives it one line.
    if (summary.metadata.note && !summary.metadata.note->empty())
        return QString::fromStdString(*summary.metadata.note).simplified();
    if (summary.metadata.filename)
        return shownQText(*summary.metadata.filename);
    return {};
}

} // namespace

SecretListModel::SecretListModel(AppModel& model, QObject* parent)
    : QAbstractListModel(parent), model_(model), summaries_(model.selection().visibleSummaries()) {}

int SecretListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(summaries_.size());
}

Qt::ItemFlags SecretListModel::flags(const QModelIndex& index) const {
    // The invalid index stands for the space outside the rows. The rows themselves don't accept
    // drops, so the view places a dropped secret between two rows, not on one.
    if (!index.isValid())
        return model_.selection().canReorderSecrets() ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Unsaved input or paused changes take away dragging but leave the row selectable.
    if (model_.selection().detailHasUnsavedChanges() || model_.changesArePaused())
        return flags;
    return flags | Qt::ItemIsDragEnabled;
}

QStringList SecretListModel::mimeTypes() const {
    return {QString::fromLatin1(DragPayload::mimeType)};
}

QMimeData* SecretListModel::mimeData(const QModelIndexList& indexes) const {
    std::vector<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid() && index.row() < rowCount() && (flags(index) & Qt::ItemIsDragEnabled))
            rows.push_back(index.row());
    // Given null, the view starts no drag.
    if (rows.empty())
        return nullptr;
    // In list order, each row once.
    std::sort(rows.begin(), rows.end());
    // unique() drops equal neighbours only, hence the sort before it: rows 4, 1, 4 become 1, 4, 4
    // and then 1, 4.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::string> ids;
    for (int row : rows)
        ids.push_back(summaries_[static_cast<std::size_t>(row)].id());
    const std::string payload = DragPayload::forSecrets(ids);
    model_.movingArea().recordDrag(payload);
    return DragPayload::toMimeData(payload);
}

Qt::DropActions SecretListModel::supportedDragActions() const {
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions SecretListModel::supportedDropActions() const {
    return Qt::MoveAction | Qt::CopyAction;
}

bool SecretListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                      const QModelIndex& parent) const {
    return DragPayload::fromMimeData(data).has_value() && !parent.isValid() &&
           model_.selection().canReorderSecrets();
}

bool SecretListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                   int column, const QModelIndex& parent) {
    // The check also guards the dereference below: it says no when the data holds no payload.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // A negative row means a drop outside the rows and goes to the end: with five rows, -1 becomes
    // 5.
    return model_.movingArea().dropSecret({*DragPayload::fromMimeData(data)},
                                          row < 0 ? rowCount() : row);
}

int SecretListModel::rowOf(const std::string& id) const {
    for (std::size_t row = 0; row < summaries_.size(); ++row) {
        if (summaries_[row].id() == id)
            return static_cast<int>(row);
    }
    return -1;
}

void SecretListModel::refresh() {
    auto next = model_.selection().visibleSummaries();
    // Sizes are compared first, since equal() reads as many old summaries as there are new ones.
    // Order counts: a, b against b, a is a change.
    const bool sameRows =
        next.size() == summaries_.size() &&
        std::equal(next.begin(), next.end(), summaries_.begin(),
                   [](const SecretSummary& a, const SecretSummary& b) { return a.id() == b.id(); });
    if (sameRows) {
        // The same ids may carry a new name, note or tags, so the snapshot is still replaced.
        // Without a reset the view keeps its selection, current row and scroll position.
        summaries_ = std::move(next);
        repaint();
        return;
    }
    beginResetModel();
    summaries_ = std::move(next);
    // After a reset the old number could point at another secret.
    hovered_ = -1;
    endResetModel();
}

void SecretListModel::repaint() {
    // An empty list has no first and last index to report.
    if (!summaries_.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

void SecretListModel::setHoveredRow(int row) {
    if (row == hovered_)
        return;
    // Going from row 2 to row 5 repaints those two alone; -1 stands for no row and is not
    // reported. The new number is stored before the signals, because copyShownRole reads it when
    // the view asks again.
    const int before = hovered_;
    hovered_ = row;
    if (before >= 0 && before < rowCount())
        emit dataChanged(index(before), index(before));
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row), index(row));
}

QVariant SecretListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SecretSummary& summary = summaries_[static_cast<std::size_t>(index.row())];
    const std::string id = summary.id();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return shownQText(summary.name);
    case Qt::AccessibleDescriptionRole: {
        // Everything else the row shows, in the order it shows it, read after the name. The
        // project and the tags say what they are: a tag may have a project's name.
        QStringList parts{summary.metadata.kind == SecretKind::file ? QStringLiteral("File")
                                                                    : QStringLiteral("Text")};
        if (summary.project != "shared" && model_.library().sharedNames().contains(summary.name))
            parts << QStringLiteral("Overrides shared");
        if (model_.selection().isFiltering())
            parts << QStringLiteral("project ") + QString::fromStdString(summary.project);
        if (const QString detail = detailText(summary); !detail.isEmpty())
            parts << detail;
        if (const QStringList tags = data(index, tagsRole).toStringList(); !tags.isEmpty())
            parts << QStringLiteral("tags: ") + tags.join(QStringLiteral(", "));
        return parts.join(QStringLiteral(", "));
    }
    case Qt::ToolTipRole:
        return {};
    case idRole:
        return QString::fromStdString(id);
    case projectRole:
        return QString::fromStdString(summary.project);
    case detailRole:
        return detailText(summary);
    case symbolRole:
        return summary.metadata.kind == SecretKind::file ? QStringLiteral("doc")
                                                         : QStringLiteral("key");
    case tagsRole: {
        QStringList tags;
        for (const auto& tag : summary.tags())
            tags << shownQText(tag);
        return tags;
    }
    case overridesSharedRole:
        return summary.project != "shared" && model_.library().sharedNames().contains(summary.name);
    case showsProjectRole:
        return model_.selection().isFiltering();
    case justCopiedRole:
        return model_.editingArea().copiedNameID() == id;
    case copyShownRole: {
        const auto& selected = model_.selection().selectedSecretIDs();
        // The button shows on the hovered row, on the one just copied and on a selection of one.
        // With two secrets selected, the selection by itself shows it on neither.
        return index.row() == hovered_ || model_.editingArea().copiedNameID() == id ||
               (selected.size() == 1 && *selected.begin() == id);
    }
    default:
        return {};
    }
}

} // namespace orrindel
