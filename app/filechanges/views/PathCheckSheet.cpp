/*
 * Builds a small modal notice with a busy indicator and one button, and keeps asking for an end
 * apart from ending. A click or Escape reaches reject(), which runs the caller's action and leaves
 * the dialog open; dismiss() is what closes it. Close requests from the window system are turned
 * down until dismiss() has begun.
 */
#include "app/filechanges/views/PathCheckSheet.h"

#include "app/common/BusyIndicator.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/TextTone.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrindel {

PathCheckSheet::PathCheckSheet(std::function<void()> onCancel, QWidget* parent)
    : QDialog(parent), onCancel_(std::move(onCancel)),
      cancel_(kit::CorvoButtonStyle::make(QStringLiteral("Cancel"),
                                          kit::CorvoButtonStyle::Role::secondary)) {
    setWindowTitle(QStringLiteral("Checking your PATH"));
    setModal(true);
    setFixedWidth(480);
    setWindowFlag(Qt::WindowCloseButtonHint, false);

    auto* title = new QLabel(QStringLiteral("Checking your PATH"));
    kit::setTextStyle(title, kit::TextStyle::body, QFont::Bold);

    auto* progress = new BusyIndicator;
    auto* explanation = new QLabel(
        QStringLiteral("Orrindel is asking your shell where a new terminal looks for commands. "
                       "This can take a few seconds."));
    explanation->setWordWrap(true);
    kit::setTone(explanation, kit::Tone::secondary);
    auto* status = new QHBoxLayout;
    status->setSpacing(8);
    status->addWidget(progress, 0, Qt::AlignVCenter);
    status->addWidget(explanation, 1, Qt::AlignVCenter);

    // Without this, Enter would press the button, since a dialog treats an auto-default button as
    // its default one.
    cancel_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addLayout(status);
    layout->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &PathCheckSheet::reject);
}

// Escape and "Cancel": the presenter closes the sheet once the check has ended.
void PathCheckSheet::reject() {
    // QDialog::reject() isn't called, so the dialog stays open and a second press runs the action
    // again. An empty action is skipped.
    if (onCancel_)
        onCancel_();
}

void PathCheckSheet::dismiss() {
    // Set before done(), so that closeEvent() refuses nothing from here on. The base class's
    // done() is called directly because reject() would run the cancel action.
    dismissing_ = true;
    QDialog::done(Rejected);
}

void PathCheckSheet::closeEvent(QCloseEvent* event) {
    // The window's own close button and the desktop's close shortcut do nothing; a close by
    // the sheet's presenter goes ahead.
    if (event->spontaneous() && !dismissing_)
        event->ignore();
}

} // namespace orrindel
