/*
 * Lays out the shared password dialog and runs its actions. Field edits, controller changes and
 * model changes lead to refresh, which locks the form and buttons while the controller is busy,
 * lets the subclass update its own parts and then asks canConfirm. A confirm click goes to the
 * subclass's submit, which hands a controller call to runAction; the result comes back as an error
 * line or a success step. A subclass has to add its fields before the first refresh, since its
 * hooks read them.
 */
#include "app/backups/views/PasswordSheet.h"

#include "app/application/AppModel.h"
#include "app/backups/BackupController.h"
#include "app/common/BusyIndicator.h"
#include "app/common/FollowModel.h"
#include "app/common/SecondaryButtons.h"
#include "app/common/SheetTitle.h"
#include "app/common/StatusLabel.h"
#include "app/deleting/DeletionModel.h"
#include "app/sheets/SheetsModel.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/LineEdit.h"
#include "kit/TextTone.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrindel {

using kit::CorvoButtonStyle;

PasswordSheet::PasswordSheet(AppModel& model, BackupController& backups, const QString& title,
                             const QString& confirmTitle, QWidget* parent)
    : QDialog(parent), model_(model), backups_(backups), formBox_(new QWidget),
      form_(new QFormLayout(formBox_)),
      error_(new StatusLabel(QString(), QStringLiteral("xmark.octagon.fill"))),
      spinner_(new BusyIndicator), busy_(new QLabel), buttons_(new QWidget),
      cancel_(CorvoButtonStyle::make(QStringLiteral("Cancel"), CorvoButtonStyle::Role::secondary)),
      confirm_(CorvoButtonStyle::make(confirmTitle, CorvoButtonStyle::Role::primary)) {
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(width);

    form_->setContentsMargins(0, 0, 0, 0);
    form_->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    error_->setAccessibleName(QStringLiteral("Error"));
    error_->hide();

    busy_->setTextFormat(Qt::PlainText);
    kit::setTone(busy_, kit::Tone::secondary);
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(spinner_);
    row->addWidget(busy_);
    row->addStretch(1);
    row->addWidget(cancel_);
    row->addWidget(confirm_);
    // Push buttons in a dialog are auto-default, so a focused Cancel would take over the Return
    // key. With that off, the confirm button stays the default.
    cancel_->setAutoDefault(false);
    confirm_->setDefault(true);

    auto* layout = layout_ = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(new SheetTitle(title));
    layout->addWidget(formBox_);
    layout->addWidget(error_);
    layout->addWidget(buttons_);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The rule is tested again on the click, because the button's enabled state is only as fresh
    // as the last refresh.
    connect(confirm_, &QPushButton::clicked, this, [this] {
        if (canConfirm() && !backups_.busy())
            submit();
    });
    connect(&backups_, &BackupController::changed, this, &PasswordSheet::refresh);
    followModel(model_, this, [this] { refresh(); });
    styleButtonsAsSecondary(this);
}

PasswordSheet::~PasswordSheet() {
    // The typed-input marker leaves the model as a child of this sheet, after the sheet's own
    // parts are gone: the sheet must not hear of that change.
    QObject::disconnect(&model_, nullptr, this, nullptr);
    QObject::disconnect(&model_.deletionArea(), nullptr, this, nullptr);
    QObject::disconnect(&model_.sheets(), nullptr, this, nullptr);
    QObject::disconnect(&backups_, nullptr, this, nullptr);
}

QPushButton* PasswordSheet::cancelButton() const {
    return showsCancel_ ? cancel_ : nullptr;
}

QString PasswordSheet::errorText() const {
    // isHidden tells whether the line itself was hidden, so the answer is right even before the
    // sheet is on screen, when isVisible would be false.
    return error_->isHidden() ? QString() : error_->text();
}

QString PasswordSheet::busyText() const {
    return busy_->isHidden() ? QString() : busy_->text();
}

QLineEdit* PasswordSheet::addPasswordField(const QString& label) {
    auto* field = new kit::LineEdit;
    field->setEchoMode(QLineEdit::Password);
    field->setAccessibleName(label);
    form_->addRow(label, field);
    passwords_.push_back(field);
    // Setting a field's text runs refresh at once, and with it canConfirm, so a subclass must not
    // fill one field before the others exist.
    connect(field, &QLineEdit::textChanged, this, &PasswordSheet::refresh);
    return field;
}

QLabel* PasswordSheet::addText(const QString& text, bool caption) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (caption) {
        kit::setTextStyle(label, kit::TextStyle::caption);
        kit::setTone(label, kit::Tone::secondary);
    }
    form_->addRow(label);
    return label;
}

void PasswordSheet::addStatusLine(StatusLabel* line) {
    // Inserting at the error line's place pushes that line down, so status lines stack in the
    // order added. With title 0, form 1 and error 2, the first goes to 2 and the next to 3.
    layout_->insertWidget(layout_->indexOf(error_), line);
}

void PasswordSheet::setError(std::optional<std::string> error) {
    // Any new text drops the stored failure, so the two can't disagree; runAction stores its
    // failure again afterwards.
    shownFailure_ = nullptr;
    error_->setText(error ? QString::fromStdString(*error) : QString());
    error_->setVisible(error.has_value());
    if (isWindow())
        adjustSize();
}

void PasswordSheet::setConfirmTitle(const QString& title) {
    confirm_->setText(title);
}

void PasswordSheet::setShowsCancel(bool shows) {
    showsCancel_ = shows;
    cancel_->setVisible(shows);
}

void PasswordSheet::refresh() {
    const auto& busy = backups_.busy();
    formBox_->setEnabled(!busy);
    buttons_->setEnabled(!busy);
    spinner_->setVisible(busy.has_value());
    busy_->setVisible(busy.has_value());
    busy_->setText(busy ? QString::fromStdString(*busy) : QString());
    // The subclass updates its state before canConfirm is asked, so the button follows the new
    // state.
    refreshContent();
    confirm_->setEnabled(canConfirm());
    // Lines come and go with the state: the sheet keeps the height they need. The form keeps
    // the height of its wrapped texts from before, so it is worked out again.
    form_->invalidate();
    if (isWindow())
        adjustSize();
}

// `start` is called before this returns and is not kept, while `succeeded` moves into the result
// callback, which may run much later. The QPointer test there also protects the raw `this` that
// subclasses capture in `succeeded`.
void PasswordSheet::runAction(const std::function<void(Done<void>)>& start,
                              std::function<void()> succeeded) {
    setError(std::nullopt);
    start([sheet = QPointer<PasswordSheet>(this),
           succeeded = std::move(succeeded)](Result<void> result) {
        if (!sheet)
            return;
        if (result.ok()) {
            // This step may close the sheet, so nothing touches the sheet after it.
            succeeded();
            return;
        }
        sheet->setError(errorMessage(result.error()));
        // Set after setError, which resets it to null.
        sheet->shownFailure_ = result.error();
    });
}

void PasswordSheet::keyPressEvent(QKeyEvent* event) {
    // Escape is Cancel's key, and Cancel waits while the controller works; a sheet without
    // Cancel closes on Escape at any time.
    if (event->key() == Qt::Key_Escape && showsCancel_ && backups_.busy()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog's accept and reject both end here, so this one override covers confirming and
// cancelling. Emptying a field emits textChanged, so refresh and refreshContent still run while
// the sheet closes.
void PasswordSheet::done(int result) {
    clearPasswords();
    QDialog::done(result);
}

void PasswordSheet::clearPasswords() {
    for (QLineEdit* field : passwords_)
        field->clear();
}

} // namespace orrindel
