#pragma once

#include "app/application/AppModel.h"

#include <QAbstractListModel>

#include <vector>

namespace orrindel {

// The visible secrets of the model as list rows, identified by the secret's id.
class SecretListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    enum Role {
        idRole = Qt::UserRole + 1,
        projectRole,
        detailRole,
        symbolRole,
        tagsRole,
        overridesSharedRole,
        showsProjectRole,
        copyShownRole,
        justCopiedRole,
    };

    explicit SecretListModel(AppModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Drags and drops: rows are dragged as the payload of their ids (every selected row when
    // several are); while the project is in manual order a dropped secret takes its new place.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    const std::vector<SecretSummary>& summaries() const { return summaries_; }
    int rowOf(const std::string& id) const;

    // Reads the visible secrets again; resets the rows only when their ids changed.
    void refresh();
    // Repaints every row (selection, copied mark, hover).
    void repaint();
    void setHoveredRow(int row);

  private:
    AppModel& model_;
    std::vector<SecretSummary> summaries_;
    int hovered_ = -1;
};

} // namespace orrindel
