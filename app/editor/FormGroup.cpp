/*
 * Stacks form rows in a vertical layout and paints the card behind them, with the separators
 * worked out from the rows' geometry at each paint. labeledRow builds a row that can be handed to
 * addRow.
 */
#include "app/editor/FormGroup.h"

#include "kit/RoundedShape.h"
#include "kit/SemanticColor.h"
#include "kit/Tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orrindel {

FormGroup::FormGroup(QWidget* parent) : QWidget(parent), rows_(new QVBoxLayout(this)) {
    rows_->setContentsMargins(12, 8, 12, 8);
    rows_->setSpacing(14);
}

void FormGroup::addRow(QWidget* row) {
    rows_->addWidget(row);
}

void FormGroup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    kit::RoundedShape::fill(painter, QRectF(rect()), kit::Radius::card,
                            kit::SemanticColor::quaternaryFill(palette()));
    // Lines between the rows that are shown.
    painter.setPen(QPen(kit::SemanticColor::separator(palette()), 1));
    // The last shown row, so that hidden rows and layout items without a widget neither get a line
    // nor break the chain between their neighbours.
    QWidget* previous = nullptr;
    for (int i = 0; i < rows_->count(); ++i) {
        QWidget* row = rows_->itemAt(i)->widget();
        if (!row || row->isHidden())
            continue;
        if (previous) {
            // QRect::bottom() is the last pixel row inside, hence the half: a row ending at 27 and
            // the next starting at 42 give 35, the middle of the 14-pixel gap.
            const qreal y = (previous->geometry().bottom() + row->geometry().top()) / 2.0 + 0.5;
            painter.drawLine(QPointF(12, y), QPointF(width() - 12, y));
        }
        previous = row;
    }
}

QWidget* labeledRow(QWidget* label, QWidget* content, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    if (content)
        layout->addWidget(content, 0, Qt::AlignVCenter);
    return row;
}

QWidget* labeledRow(const QString& label, QWidget* content, QWidget* parent) {
    return labeledRow(new QLabel(label), content, parent);
}

} // namespace orrindel
