#pragma once

#include "app/model/AppModel.h"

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
