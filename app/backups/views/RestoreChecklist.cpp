/*
 * Keeps a scrolling list of titled sections, check box rows and captions, filled from top to
 * bottom by its caller. Each add call appends a widget to the rows layout and a matching line to a
 * plain text copy, which lines returns without reading the widgets. clear empties the widgets, the
 * box pointers and the text together so they stay in step.
 */
#include "app/backups/views/RestoreChecklist.h"

#include "kit/ElidedCheckBox.h"
#include "kit/ElidedLabel.h"
#include "kit/TextTone.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orrindel {

namespace {

// Left margin shared by items and notes, so both line up under their section title.
constexpr int kIndent = 12;

} // namespace

RestoreChecklist::RestoreChecklist(const QString& name, QWidget* parent) : QScrollArea(parent) {
    setAccessibleName(name);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The check boxes are the stops; the list is not one of its own.
    setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    // Rows have a layout of their own, so clear can empty it and leave the stretch that keeps a
    // short list at the top.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(4);
    layout->addLayout(rows_);
    layout->addStretch(1);
    setWidget(content);
}

// takeAt only detaches an entry, so the widget and its layout item are both deleted here. Check
// boxes returned by addItem are destroyed too; callers must drop those pointers.
void RestoreChecklist::clear() {
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    boxes_.clear();
    lines_.clear();
}

void RestoreChecklist::addSection(const QString& title) {
    auto* label = new kit::ElidedLabel(title, Qt::ElideRight);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    rows_->addWidget(label);
    lines_ << title;
}

QCheckBox* RestoreChecklist::addItem(const QString& name, const QString& status, bool monospaced,
                                     bool selectable) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kIndent, 0, 0, 0);
    auto* box = new kit::ElidedCheckBox(name);
    if (monospaced)
        box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box->setEnabled(selectable);
    // Read with the name, as the eye reads the column beside it.
    box->setAccessibleDescription(status);
    layout->addWidget(box, 1);
    auto* state = new QLabel(status);
    state->setTextFormat(Qt::PlainText);
    kit::setTone(state, kit::Tone::secondary);
    layout->addWidget(state);
    rows_->addWidget(row);
    boxes_.push_back(box);
    // Name "Inbox" with status "New" gives "  Inbox | New"; an empty status leaves out the bar.
    lines_ << QStringLiteral("  ") + name + (status.isEmpty() ? QString() : " | " + status);
    return box;
}

void RestoreChecklist::addNote(const QString& text) {
    auto* note = new QLabel(text);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setContentsMargins(kIndent, 0, 0, 0);
    kit::setTextStyle(note, kit::TextStyle::caption);
    kit::setTone(note, kit::Tone::secondary);
    rows_->addWidget(note);
    lines_ << QStringLiteral("  ") + text;
}

void RestoreChecklist::takeFocus() {
    for (QCheckBox* box : boxes_) {
        if (box->isEnabled()) {
            box->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // NoFocus keeps the list out of Tab and click focus, but an explicit setFocus still reaches
    // it.
    setFocus(Qt::OtherFocusReason);
}

QStringList RestoreChecklist::lines() const {
    return lines_;
}

} // namespace orrindel
