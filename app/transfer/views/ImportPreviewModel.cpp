/*
 * Turns the sections of an import preview into one flat list of rows, each a kind and a text.
 * setSections() builds the rows and replaces the old ones when they differ. data() then picks the
 * text, tooltip, font and colour by the row's kind, which views can also read through kindRole.
 */
#include "app/transfer/views/ImportPreviewModel.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>

namespace orrindel {

ImportPreviewModel::ImportPreviewModel(QObject* parent) : QAbstractListModel(parent) {}

// A section with a note and two names becomes four rows: header, note, name, name. Without the
// note it becomes three.
void ImportPreviewModel::setSections(const std::vector<ImportSession::Section>& sections) {
    std::vector<Row> rows;
    for (const auto& section : sections) {
        rows.push_back({RowKind::header, QString::fromStdString(section.header)});
        if (section.note)
            rows.push_back({RowKind::note, QString::fromStdString(*section.note)});
        for (const auto& row : section.rows)
            rows.push_back(
                {section.names ? RowKind::name : RowKind::line, QString::fromStdString(row)});
    }
    // A reset makes a view forget its current row, so a redraw that changes nothing must not cause
    // one.
    if (rows == rows_)
        return;
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    // A list has no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.text;
    case Qt::ToolTipRole:
        // A name too long for the list shows shortened; the tooltip holds it whole.
        if (row.kind == RowKind::name)
            return row.text;
        return {};
    case kindRole:
        return static_cast<int>(row.kind);
    case Qt::FontRole: {
        QFont font = QApplication::font();
        if (row.kind == RowKind::header) {
            font.setBold(true);
        } else if (row.kind == RowKind::note) {
            // At an application font of 10 points a note is set in 8.5.
            font.setPointSizeF(font.pointSizeF() * 0.85);
        } else if (row.kind == RowKind::name) {
            // The system's fixed font may have a size of its own; names take the application
            // font's size to match the other rows.
            QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            fixed.setPointSizeF(font.pointSizeF());
            return fixed;
        }
        return font;
    }
    case Qt::ForegroundRole:
        if (row.kind == RowKind::note || row.kind == RowKind::header)
            return QApplication::palette().color(QPalette::PlaceholderText);
        // An empty answer leaves the colour to the view.
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags ImportPreviewModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Each row takes the keyboard's focus as the arrows move the ring onto it, so a screen reader
    // reads it; the sheet's list selects none of them.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace orrindel
