#include "app/common/AlertWidth.h"

#include "kit/ElidedText.h"
#include "kit/HoverTip.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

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

// Shortens the alert's texts once, as it first shows: after its content is final and before it
// works out its size.
class NamesKeptShort : public QObject {
  public:
    explicit NamesKeptShort(QMessageBox* box) : QObject(box), box_(box) {
        box->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == box_ && event->type() == QEvent::Show && !done_) {
            done_ = true;
            fit();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void fit() {
        QLayout* layout = box_->layout();
        if (!layout)
            return;
        layout->activate();
        for (QLabel* label : box_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (!label->pixmap().isNull() || label->text().isEmpty() || !isPlainText(label))
                continue;
            // The text's column starts after the icon.
            const int indent = label->geometry().left() - layout->contentsRect().left();
            shorten(label, kReadableWidth - indent);
        }
        for (QAbstractButton* button : box_->buttons()) {
            shorten(button, kButtonTextWidth);
            // The row of buttons works out its size again before the alert asks it.
            button->parentWidget()->updateGeometry();
        }
        // The alert grows to show its whole title too, though the title bar shortens it; a name
        // there shares the line with another at the most.
        const QString title = box_->windowTitle();
        const QString shown = kit::shortenLongWords(title, box_->fontMetrics(), kButtonTextWidth);
        if (shown != title) {
            box_->setWindowTitle(shown);
            box_->setAccessibleName(title);
        }
    }

    QMessageBox* box_;
    bool done_ = false;
};

} // namespace

void keepReadableWidth(QMessageBox* box) {
    // A short message would otherwise wrap into a narrow column.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(kReadableWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    keepNamesShort(box);
}

void keepNamesShort(QMessageBox* box) {
    new NamesKeptShort(box);
}

} // namespace orrindel
