/*
 * Shows one diff line as two labels side by side over an optional tint. The constructor derives
 * marker, fonts and tones from the line's kind and keeps the kind, which paintEvent() later reads
 * to choose the tint. Nothing updates a row afterwards, so a changed line needs a new row.
 */
#include "app/filechanges/views/DiffLineRow.h"

#include "kit/StatusColor.h"
#include "kit/TextTone.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orrindel {

namespace {
// Notes are prose, so they keep the widget's own font, slightly smaller and italic. The other
// kinds get the system's fixed-width font so that columns of code line up.
QFont fontFor(DiffLine::Kind kind, const QFont& base) {
    if (kind == DiffLine::Kind::note) {
        QFont font = base;
        font.setPointSizeF(base.pointSizeF() * 0.92);
        font.setItalic(true);
        return font;
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(base.pointSizeF());
    return font;
}
} // namespace

QString DiffLineRow::marker(DiffLine::Kind kind) {
    switch (kind) {
    case DiffLine::Kind::added:
        return QStringLiteral("+");
    case DiffLine::Kind::removed:
        // This is the Unicode minus sign U+2212, not the ASCII hyphen, so comparing a marker with
        // "-" fails.
        return QString(QChar(0x2212));
    case DiffLine::Kind::gap:
        return QString(QChar(0x22EF));
    case DiffLine::Kind::context:
    case DiffLine::Kind::note:
        break;
    }
    return QStringLiteral(" ");
}

DiffLineRow::DiffLineRow(const DiffLine& line, QWidget* parent)
    : QWidget(parent), kind_(line.kind), marker_(new QLabel(marker(line.kind))), text_(new QLabel) {
    const QString text = QString::fromStdString(line.text);
    // An empty line keeps the row's height.
    text_->setText(text.isEmpty() ? QStringLiteral(" ") : text);
    // Plain text keeps file content such as "<b>" literal. The label's default format would guess
    // and could render it as rich text.
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    marker_->setTextFormat(Qt::PlainText);
    marker_->setFixedWidth(12);
    marker_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    for (QLabel* label : {marker_, text_}) {
        label->setFont(fontFor(kind_, font()));
        if (kind_ == DiffLine::Kind::gap || kind_ == DiffLine::Kind::note)
            kit::setTone(label, kit::Tone::secondary);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The labels were created without a parent. Adding them to this row's layout makes the row
    // their parent and owner.
    layout->addWidget(marker_, 0, Qt::AlignTop);
    layout->addWidget(text_, 1, Qt::AlignTop);
    // The name uses the line's own text, not the space put in for an empty one: an added "int x;"
    // is named "+ int x;".
    setAccessibleName(marker(kind_) + QStringLiteral(" ") + text);
}

void DiffLineRow::paintEvent(QPaintEvent*) {
    QColor fill;
    if (kind_ == DiffLine::Kind::added)
        fill = kit::StatusColor::success().resolve(palette());
    else if (kind_ == DiffLine::Kind::removed)
        fill = kit::StatusColor::dangerText().resolve(palette());
    // Context, gap and note lines leave the colour invalid, so they get no background.
    if (!fill.isValid())
        return;
    fill.setAlphaF(0.18);
    QPainter painter(this);
    painter.fillRect(rect(), fill);
}

} // namespace orrindel
