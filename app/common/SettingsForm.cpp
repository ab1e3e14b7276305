/*
 * Builds settings forms out of nested vertical layouts: the form stacks sections, and each section
 * stacks its rows in a backdrop widget that paints the rounded fill and the lines between rows.
 * The backdrop reads the row positions from its own layout when it paints, so the rows carry no
 * separators themselves.
 */
#include "app/common/SettingsForm.h"

#include "kit/DynamicColor.h"
#include "kit/SemanticColor.h"
#include "kit/TextTone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orrindel {

namespace {

// The rounded backdrop of a section's rows, with a hairline between two rows.
class GroupBackdrop : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette& colors = palette();
        QColor fill = kit::isDark(colors) ? QColor(255, 255, 255, 13) : QColor(0, 0, 0, 8);
        painter.setPen(QPen(kit::SemanticColor::separator(colors), 1));
        painter.setBrush(fill);
        // Half a pixel in on each side, so the one pixel wide outline falls on whole pixels and
        // isn't clipped at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        // The cast relies on SettingsSection giving this widget a QVBoxLayout.
        const auto* rows = static_cast<QVBoxLayout*>(layout());
        painter.setPen(QPen(kit::SemanticColor::separator(colors), 1));
        // Starts at the second row, as a line belongs above a row; a hidden row gets none.
        for (int i = 1; i < rows->count(); ++i) {
            QWidget* row = rows->itemAt(i)->widget();
            if (!row || !row->isVisible())
                continue;
            // The middle of the gap above the row: with a spacing of 20 and a row whose top is at
            // 60, y is 50 and the line is drawn at 50.5.
            int y = row->geometry().top() - rows->spacing() / 2;
            painter.drawLine(QPointF(12, y + 0.5), QPointF(width() - 12, y + 0.5));
        }
    }
};

} // namespace

SettingsSection::SettingsSection(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    kit::setTextStyle(heading, kit::TextStyle::subheadline, QFont::DemiBold);
    heading->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(heading);
    group_ = new GroupBackdrop(this);
    rows_ = new QVBoxLayout(group_);
    rows_->setContentsMargins(12, 10, 12, 10);
    rows_->setSpacing(20);
    layout->addWidget(group_);
}

void SettingsSection::addRow(QWidget* row) {
    row->setParent(group_);
    rows_->addWidget(row);
}

QWidget* labelledRow(const QString& label, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* text = new QLabel(label, row);
    text->setTextFormat(Qt::PlainText);
    text->setBuddy(control);
    layout->addWidget(text);
    layout->addStretch(1);
    control->setParent(row);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    // A name the control already has is kept.
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(label);
    return row;
}

SettingsForm::SettingsForm(QWidget* parent) : QWidget(parent) {
    sections_ = new QVBoxLayout(this);
    sections_->setContentsMargins(20, 16, 20, 20);
    sections_->setSpacing(18);
}

SettingsSection* SettingsForm::addSection(const QString& title) {
    auto* section = new SettingsSection(title, this);
    sections_->addWidget(section);
    return section;
}

} // namespace orrindel
