#pragma once

#include "app/application/AppModel.h"
#include "app/model/TrashRow.h"

#include <QAbstractListModel>

namespace orrindel {

// The rows of Recently Deleted for a list view: one per deletion, newest first, each with its
// title and date line.
class TrashListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    enum Role { dateLineRole = Qt::UserRole + 1, idRole };

    explicit TrashListModel(AppModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const std::vector<TrashRow>& rows() const { return rows_; }
    // The row with the id, or -1.
    int rowOf(const std::string& id) const;

    // Reads the model's rows again: changed rows where the ids stay, else anew.
    void refresh();

  private:
    AppModel& model_;
    std::vector<TrashRow> rows_;
};

} // namespace orrindel
