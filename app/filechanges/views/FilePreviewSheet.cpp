#include "app/filechanges/views/FilePreviewSheet.h"

#include "app/filechanges/views/DiffLineRow.h"
#include "app/model/DisplayPath.h"
#include "core/files/LineDiff.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/DocumentAccessible.h"
#include "kit/ElidedLabel.h"
#include "kit/FocusRing.h"
#include "kit/RoundedShape.h"
#include "kit/SemanticColor.h"
#include "kit/StartingFocus.h"
#include "kit/TextTone.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

namespace orrindel {

namespace {
// The diff's box: the window's background with a rounded hairline, in a margin that keeps
// room for the focus ring around it; the scroll bars stand outside.
class DiffBox : public QScrollArea {
  public:
    static constexpr int kMargin = static_cast<int>(kit::FocusRing::kWidth);

    DiffBox() {
        kit::readAsDocument(this);
        setViewportMargins(kMargin, kMargin, kMargin, kMargin);
    }

  protected:
    bool event(QEvent* event) override {
        const bool handled = QScrollArea::event(event);
        // The box's own paint (its margin); the viewport's goes to paintEvent.
        if (event->type() == QEvent::Paint && hasFocus()) {
            QPainter painter(this);
            kit::FocusRing::paintAround(painter, QRectF(viewport()->geometry()), kRadius, this);
        }
        return handled;
    }
    void paintEvent(QPaintEvent* event) override {
        QScrollArea::paintEvent(event);
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        kit::RoundedShape::strokeInside(painter, QRectF(viewport()->rect()), kRadius,
                                        kit::SemanticColor::separator(palette()), 1);
    }
    void focusInEvent(QFocusEvent* event) override {
        QScrollArea::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QScrollArea::focusOutEvent(event);
        update();
    }

  private:
    static constexpr qreal kRadius = 7.5;
};

// A plan's action names the change as the File History lists it once made ("Added …"); before
// it is approved, the sheet says what it does ("Adds …").
QString proposed(const QString& action) {
    static const std::pair<QString, QString> verbs[] = {
        {QStringLiteral("Added "), QStringLiteral("Adds ")},
        {QStringLiteral("Restored "), QStringLiteral("Restores ")},
        {QStringLiteral("Undid: "), QStringLiteral("Undoes: ")},
    };
    for (const auto& [done, todo] : verbs)
        if (action.startsWith(done))
            return todo + action.mid(done.size());
    return action;
}

} // namespace

QString FilePreviewSheet::title(const FileEditPlan& plan) {
    return QStringLiteral("Change ") + QString::fromStdString(displayPath(plan.file)) +
           QStringLiteral("?");
}

QString FilePreviewSheet::actionText(const FileEditPlan& plan) {
    return proposed(QString::fromStdString(plan.action)) +
           (plan.current ? QStringLiteral(".") : QStringLiteral(". This creates the file."));
}

FilePreviewSheet::FilePreviewSheet(const FileEditPlan& plan, const QString& confirmTitle,
                                   std::function<void()> onConfirm, std::function<void()> onCancel,
                                   QWidget* parent)
    : QDialog(parent), onConfirm_(std::move(onConfirm)), onCancel_(std::move(onCancel)),
      title_(new kit::ElidedLabel(title(plan))), action_(new kit::ElidedLabel(actionText(plan))),
      box_(new DiffBox), cancel_(kit::CorvoButtonStyle::make(
                             QStringLiteral("Cancel"), kit::CorvoButtonStyle::Role::secondary)),
      confirm_(kit::CorvoButtonStyle::make(confirmTitle, kit::CorvoButtonStyle::Role::primary)) {
    setWindowTitle(title_->fullText());
    setModal(true);
    setFixedWidth(560);
    // Only the sheet's own buttons close it.
    setWindowFlag(Qt::WindowCloseButtonHint, false);

    // A path or rule too long for a line is shortened in them, whole in the tooltip and the
    // accessible name; the rest wraps.
    title_->wrapAtSpaces();
    kit::setTextStyle(title_, kit::TextStyle::body, QFont::Bold);
    action_->wrapAtSpaces();
    kit::setTone(action_, kit::Tone::secondary);

    auto* lines = new QWidget;
    lines->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);
    for (const DiffLine& line : LineDiff::lines(plan.current, plan.newBytes, 2))
        column->addWidget(new DiffLineRow(line));
    column->addStretch(1);
    box_->setWidget(lines);
    // A Tab stop, so the keyboard scrolls a long change: named for what it holds.
    box_->setAccessibleName(QStringLiteral("Changes"));
    box_->setWidgetResizable(true);
    box_->setFrameShape(QFrame::NoFrame);
    box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box_->setBackgroundRole(QPalette::Window);
    box_->viewport()->setBackgroundRole(QPalette::Window);
    box_->setMinimumHeight(200);
    box_->setMaximumHeight(420);
    const int wanted = lines->sizeHint().height() +
                       box_->horizontalScrollBar()->sizeHint().height() + 2 * DiffBox::kMargin;
    box_->setFixedHeight(std::clamp(wanted, 200, 420));

    auto* footnote = new QLabel(QStringLiteral(
        "Orrindel saves the current version first, so you can undo this in Settings > File "
        "Changes."));
    footnote->setWordWrap(true);
    kit::setTextStyle(footnote, kit::TextStyle::caption);
    kit::setTone(footnote, kit::Tone::secondary);

    cancel_->setAutoDefault(false);
    confirm_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(title_);
    layout->addWidget(action_);
    layout->addWidget(box_);
    if (plan.differsOnlyInvisibly()) {
        invisible_ = new QLabel(
            QStringLiteral("Only line endings, a trailing newline or invisible bytes differ."));
        invisible_->setWordWrap(true);
        kit::setTextStyle(invisible_, kit::TextStyle::subheadline, QFont::Medium);
        layout->addWidget(invisible_);
    }
    layout->addWidget(footnote);
    layout->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &FilePreviewSheet::reject);
    connect(confirm_, &QPushButton::clicked, this, &FilePreviewSheet::confirm);
    kit::startingFocus(confirm_);
}

void FilePreviewSheet::confirm() {
    if (finishing_)
        return;
    finishing_ = true;
    if (onConfirm_)
        onConfirm_();
    finish(Accepted);
}

// Escape and "Cancel" both come here.
void FilePreviewSheet::reject() {
    if (finishing_)
        return;
    finishing_ = true;
    if (onCancel_)
        onCancel_();
    finish(Rejected);
}

void FilePreviewSheet::dismiss() {
    finishing_ = true;
    finish(Rejected);
}

void FilePreviewSheet::finish(int result) {
    QDialog::done(result);
}

void FilePreviewSheet::closeEvent(QCloseEvent* event) {
    // The window's own close button and the desktop's close shortcut do nothing; a close by
    // the sheet's presenter goes ahead.
    if (event->spontaneous() && !finishing_)
        event->ignore();
}

} // namespace orrindel
