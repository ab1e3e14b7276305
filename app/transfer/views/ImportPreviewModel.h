#pragma once

#include "app/transfer/ImportSession.h"

#include <QAbstractListModel>

#include <vector>

namespace orrindel {

// The Import sheet's preview as list rows: each section's header, its note, then its rows.
class ImportPreviewModel : public QAbstractListModel {
    Q_OBJECT
  public:
    enum class RowKind { header, note, name, line };
    static constexpr int kindRole = Qt::UserRole + 1;

    explicit ImportPreviewModel(QObject* parent = nullptr);

    void setSections(const std::vector<ImportSession::Section>& sections);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    struct Row {
        RowKind kind;
        QString text;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows_;
};

} // namespace orrindel
