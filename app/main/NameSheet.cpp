/*
 * Asks for one name in a modal dialog and leaves the verdict to the callback passed in. The action
 * button hands over the field's text; a returned message keeps the sheet open and appears under
 * the form, while no message accepts it. Cancel rejects the dialog without running the callback.
 */
#include "app/main/NameSheet.h"

#include "app/common/GrowToContent.h"
#include "app/common/StatusLabel.h"

#include "kit/CorvoButtonStyle.h"
#include "kit/LineEdit.h"
#include "kit/TextTone.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrindel {

NameSheet::NameSheet(const QString& title, const QString& action, const QString& text,
                     Submit onSubmit, QWidget* parent)
    : QDialog(parent), onSubmit_(std::move(onSubmit)), field_(new kit::LineEdit(text)),
      failure_(new StatusLabel(QString(), QStringLiteral("xmark.octagon.fill"))),
      cancel_(kit::CorvoButtonStyle::make(QStringLiteral("Cancel"),
                                          kit::CorvoButtonStyle::Role::secondary)),
      action_(kit::CorvoButtonStyle::make(action, kit::CorvoButtonStyle::Role::primary)) {
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(360);

    auto* heading = new QLabel(title);
    kit::setTextStyle(heading, kit::TextStyle::body, QFont::Bold);

    field_->setAccessibleName(QStringLiteral("Name"));
    auto* hint = new QLabel(QStringLiteral(
        "Use lowercase letters, digits and dashes, starting with a letter or digit."));
    hint->setWordWrap(true);
    kit::setTextStyle(hint, kit::TextStyle::caption);
    kit::setTone(hint, kit::Tone::secondary);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), field_);
    form->addRow(QString(), hint);

    // A message naming a long name keeps the sheet at its width.
    failure_->setVisible(false);

    // Push buttons in a dialog are auto-default, so a focused Cancel would otherwise take Return
    // away from the action button.
    cancel_->setAutoDefault(false);
    action_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(action_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addWidget(failure_);
    layout->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(action_, &QPushButton::clicked, this, &NameSheet::submit);
    field_->setFocus();
}

QString NameSheet::failure() const {
    // Visibility is asked relative to the sheet, so a message counts even while the sheet itself
    // is not on the screen.
    return failure_->isVisibleTo(this) ? failure_->text() : QString();
}

void NameSheet::submit() {
    const std::optional<QString> message = onSubmit_(field_->text());
    // Both text and visibility are set on every try, so a second refusal replaces the first
    // message and a success leaves none behind.
    failure_->setText(message.value_or(QString()));
    failure_->setVisible(message.has_value());
    if (!message) {
        accept();
        return;
    }
    // Reached only after a refusal: the typed text stays in the field for another try, and the
    // message now needs room in the layout.
    growToContent(this);
}

} // namespace orrindel
