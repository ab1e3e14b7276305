#include "app/common/AlertWidth.h"

#include "kit/ElidedText.h"
#include "kit/HoverTip.h"
#include "kit/OnShow.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

#include <utility>

namespace orrindel {
namespace {

// The width of an alert's text at which it reads as lines.
constexpr int kReadableWidth = 340;
// A button shares its row with two others at the most.
constexpr int kButtonTextWidth = kReadableWidth / 3;

template <class Widget> void shorten(Widget* widget, int width) {
    const QString full = widget->text();
    const QString shown = kit::shortenLongWords(full, widget->fontMetrics(), width);
    if (shown == full)
        return;
    widget->setText(shown);
    kit::HoverTip::set(widget, full);
    widget->setAccessibleName(full);
}

bool isPlainText(const QLabel* label) {
    return label->textFormat() == Qt::PlainText ||
           (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
}

// Shortens the alert's texts: after its content is final and before it works out its size.
void fit(QMessageBox* box) {
    QLayout* layout = box->layout();
    if (!layout)
        return;
    layout->activate();
    for (QLabel* label : box->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (!label->pixmap().isNull() || label->text().isEmpty() || !isPlainText(label))
            continue;
        // The text's column starts after the icon.
        const int indent = label->geometry().left() - layout->contentsRect().left();
        shorten(label, kReadableWidth - indent);
    }
    for (QAbstractButton* button : box->buttons()) {
        shorten(button, kButtonTextWidth);
        // The row of buttons works out its size again before the alert asks it.
        button->parentWidget()->updateGeometry();
    }
    // The alert grows to show its whole title too, though the title bar shortens it; a name
    // there shares the line with another at the most.
    const QString title = box->windowTitle();
    const QString shown = kit::shortenLongWords(title, box->fontMetrics(), kButtonTextWidth);
    if (shown != title) {
        box->setWindowTitle(shown);
        box->setAccessibleName(title);
    }
}

} // namespace

void keepReadableWidth(QMessageBox* box) {
    // A short message would otherwise wrap into a narrow column.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(kReadableWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    keepNamesShort(box);
}

void keepNamesShort(QMessageBox* box) {
    // Once, as it first shows.
    kit::onEveryShow(box, [box, done = false]() mutable {
        if (!std::exchange(done, true))
            fit(box);
    });
}

} // namespace orrindel
