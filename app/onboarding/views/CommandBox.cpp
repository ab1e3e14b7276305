/*
 * Shows a terminal command in a boxed label with a Copy button; the label's text is the one place
 * the command is kept, so what is shown, returned and copied can't drift apart.
 */
#include "app/onboarding/views/CommandBox.h"

#include "kit/CorvoButtonStyle.h"
#include "kit/FieldBox.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orrindel {

CommandBox::CommandBox(const QString& command, QWidget* parent)
    : QWidget(parent), command_(new QLabel(command)),
      copy_(kit::CorvoButtonStyle::make(QStringLiteral("Copy"),
                                        kit::CorvoButtonStyle::Role::secondary)) {
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font can come in another size, so it takes this widget's.
    mono.setPointSizeF(font().pointSizeF());
    command_->setFont(mono);
    // Without this, QLabel could take a command with angle brackets for rich text and hide part of
    // it.
    command_->setTextFormat(Qt::PlainText);
    command_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    command_->setAccessibleName(command);
    auto* box = new kit::FieldBox(command_, kit::FieldBox::fieldInsets());
    box->setFocusPolicy(Qt::NoFocus);
    copy_->setAccessibleName(QStringLiteral("Copy"));
    // A command is not a secret: the copy is plain text and stays on the clipboard.
    connect(copy_, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(command_->text()); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(box, 1);
    row->addWidget(copy_, 0, Qt::AlignVCenter);
}

void CommandBox::setCommand(const QString& command) {
    command_->setText(command);
    // Set apart from the text, so it has to be renewed with it.
    command_->setAccessibleName(command);
}

QString CommandBox::command() const {
    return command_->text();
}

} // namespace orrindel
