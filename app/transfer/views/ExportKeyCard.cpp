/*
 * Draws a list of names as fixed-height rows with thin dividers between them, inside a scroll area
 * that sits in a card. The constructor builds the empty list once; setNames then replaces the rows
 * and derives the height, the scroll bar and the keyboard focus from their number. These are
 * decided together by scrolls(), so a list that fits shows no bar and is no stop for the Tab key.
 */
#include "app/transfer/views/ExportKeyCard.h"

#include "kit/Divider.h"
#include "kit/DocumentAccessible.h"
#include "kit/ElidedLabel.h"
#include "kit/FocusRing.h"
#include "kit/Tokens.h"

#include <QFontDatabase>
#include <QFrame>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orrindel {

namespace {

// The list of keys: a stop for the keyboard only while it scrolls, with the kit's ring just inside
// its edge while it holds the focus.
class KeyList : public QScrollArea {
  protected:
    void paintEvent(QPaintEvent* event) override {
        QScrollArea::paintEvent(event);
        if (!hasFocus())
            return;
        // A scroll area receives the paint events of its viewport, so the painter has to open on
        // the viewport, not on this widget.
        QPainter painter(viewport());
        kit::FocusRing::paintInside(painter, QRectF(viewport()->rect()), kit::Radius::small, this);
    }
    void focusInEvent(QFocusEvent* event) override {
        QScrollArea::focusInEvent(event);
        // The ring lies on the viewport, so that is what a focus change must repaint.
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QScrollArea::focusOutEvent(event);
        viewport()->update();
    }
};

QWidget* divider() {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    // The left margin equals rowPadding, so the line starts where the names do.
    layout->setContentsMargins(12, 0, 0, 0);
    auto* line = new kit::Divider;
    line->setFixedHeight(1);
    layout->addWidget(line);
    return holder;
}

} // namespace

ExportKeyCard::ExportKeyCard(QWidget* parent)
    : kit::CorvoCard(0, parent), scroll_(new KeyList), rows_(new QWidget),
      rowsLayout_(new QVBoxLayout(rows_)) {
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    scroll_->setWidget(rows_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->viewport()->setAutoFillBackground(false);
    rows_->setAutoFillBackground(false);
    kit::readAsDocument(scroll_);
    scroll_->setAccessibleName(QStringLiteral("Keys"));
    scroll_->setFocusPolicy(Qt::NoFocus);
    addWidget(scroll_);
}

void ExportKeyCard::setNames(const std::vector<std::string>& names) {
    // An unchanged list keeps its row widgets, and with them the scroll position.
    if (names == names_)
        return;
    names_ = names;
    // takeAt hands over the layout item but not its widget, so both are deleted here, dividers as
    // well as rows.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF());
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (i > 0)
            rowsLayout_->addWidget(divider());
        auto* row = new kit::ElidedLabel(QString::fromStdString(names_[i]));
        row->setFont(mono);
        row->setFixedHeight(rowHeight);
        row->setContentsMargins(rowPadding, 0, rowPadding, 0);
        rowsLayout_->addWidget(row);
    }
    const bool scrolling = scrolls();
    scroll_->setVerticalScrollBarPolicy(scrolling ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    scroll_->setFocusPolicy(scrolling ? Qt::StrongFocus : Qt::NoFocus);
    // One pixel is added for each divider between rows: 8 names take 8 * 28 + 7 = 231. Nine would
    // take 260, so from there the fixed 246 applies.
    const int rowsHeight =
        static_cast<int>(names_.size()) * rowHeight + std::max<int>(0, int(names_.size()) - 1);
    scroll_->setFixedHeight(scrolling ? scrollingHeight : rowsHeight);
}

bool ExportKeyCard::scrolls() const {
    return names_.size() >= static_cast<std::size_t>(scrollsFrom);
}

} // namespace orrindel
