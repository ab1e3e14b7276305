/*
 * A modal prompt that collects a password and passes it on by signal, without judging it. submit()
 * empties the field and emits; the outcome comes back through showChecking, showRefused or
 * showFailure. The busy flag ties these together: while it is set, the field is read-only, OK is
 * off and submit() does nothing. Either kind of problem ends the busy state and returns the focus
 * to the field for another try.
 */
#include "app/shell/views/AuthenticationDialog.h"

#include "app/common/GrowToContent.h"

#include "kit/CorvoButtonStyle.h"
#include "kit/ElidedLabel.h"
#include "kit/LineEdit.h"
#include "kit/StatusColor.h"
#include "kit/Symbol.h"
#include "kit/Tokens.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrindel {
namespace {

using Role = kit::CorvoButtonStyle::Role;

// The reason has to read on after "trying to" and bring no full stop: "open the vault" gives
// "Orrindel is trying to open the vault."
QString sentence(const std::string& reason) {
    return QStringLiteral("Orrindel is trying to %1.").arg(QString::fromStdString(reason));
}

} // namespace

AuthenticationDialog::AuthenticationDialog(const std::string& reason, const std::string& user,
                                           QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Orrindel"));
    // A screen reader names the prompt for what it asks, as its title line says it.
    setAccessibleName(sentence(reason));
    setModal(true);

    icon_ = new QLabel(this);
    icon_->setAlignment(Qt::AlignTop);
    icon_->setAccessibleName(QStringLiteral("Key"));

    // A long name in the reason is shortened; the dialog keeps its width.
    auto* title = new kit::ElidedLabel(sentence(reason), this);
    title->wrapAtSpaces();
    title->setObjectName(QStringLiteral("reason"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* intro = new QLabel(QStringLiteral("Enter your password to allow this."), this);
    intro->setWordWrap(true);

    // Each label made before what it labels, the buttons after them all: a screen reader meets
    // the dialog's parts in the order they were made.
    auto* userLabel = new QLabel(QStringLiteral("User:"), this);
    auto* userName = new QLabel(QString::fromStdString(user), this);
    userName->setObjectName(QStringLiteral("user"));
    auto* passwordLabel = new QLabel(QStringLiteral("Password:"), this);
    password_ = new kit::LineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    password_->setAccessibleName(QStringLiteral("Password"));
    passwordLabel->setBuddy(password_);
    auto* form = new QFormLayout;
    form->addRow(userLabel, userName);
    form->addRow(passwordLabel, password_);

    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setWordWrap(true);
    // Hidden from the start, so it takes no room in the layout and problem() reports nothing.
    problem_->hide();
    // Needs both the icon and the problem label, so it can't run any earlier in the constructor.
    applyAppearance();

    cancel_ = kit::CorvoButtonStyle::make(QStringLiteral("Cancel"), Role::secondary, this);
    ok_ = kit::CorvoButtonStyle::make(QStringLiteral("OK"), Role::primary, this);
    ok_->setDefault(true);
    // The field starts empty and has sent no textChanged yet, so the button's first state is set
    // by hand.
    ok_->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);

    auto* text = new QVBoxLayout;
    text->setSpacing(kit::px(kit::Space::s));
    text->addWidget(title);
    text->addWidget(intro);
    text->addLayout(form);
    text->addWidget(problem_);

    auto* body = new QHBoxLayout;
    body->setSpacing(kit::px(kit::Space::l));
    body->addWidget(icon_);
    body->addLayout(text, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kit::px(kit::Space::xl), kit::px(kit::Space::xl),
                               kit::px(kit::Space::xl), kit::px(kit::Space::l));
    layout->setSpacing(kit::px(kit::Space::l));
    layout->addLayout(body);
    layout->addLayout(buttons);
    setMinimumWidth(400);

    // This also runs when submit() clears the field, which turns OK off until something is typed
    // again.
    connect(password_, &QLineEdit::textChanged, this,
            [this](const QString& typed) { ok_->setEnabled(!busy_ && !typed.isEmpty()); });
    // One press of Return may arrive both here and through the default button. The first call
    // empties the field, so a second one returns at once.
    connect(password_, &QLineEdit::returnPressed, this, &AuthenticationDialog::submit);
    connect(ok_, &QPushButton::clicked, this, &AuthenticationDialog::submit);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    password_->setFocus();
}

// The icon's colour is painted into its pixmap and the warning colour is a fixed value, so neither
// follows a new palette by itself.
void AuthenticationDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyAppearance();
}

void AuthenticationDialog::applyAppearance() {
    // A palette change can arrive while the constructor is still running, before both labels
    // exist.
    if (!icon_ || !problem_)
        return;
    icon_->setPixmap(kit::symbolPixmap(QStringLiteral("key"), kit::px(kit::Space::xxl),
                                       palette().color(QPalette::WindowText), devicePixelRatioF()));
    // The label's own palette is changed, not the dialog's, so this doesn't bring the dialog
    // another PaletteChange. The colour is resolved against the dialog's palette to suit its
    // current look.
    QPalette warning = problem_->palette();
    warning.setColor(QPalette::WindowText, kit::StatusColor::dangerText().resolve(palette()));
    problem_->setPalette(warning);
}

void AuthenticationDialog::submit() {
    // Return in the field gets here even while OK is disabled, so the same conditions are checked
    // again.
    if (password_->text().isEmpty() || busy_)
        return;
    QString typed = password_->text();
    // QString shares its data between copies. The field has to let go before the fill below, which
    // would otherwise detach and overwrite a fresh copy instead.
    password_->clear();
    std::string bytes = typed.toStdString();
    // The field no longer shares this text, so it can be overwritten in place.
    typed.fill(QChar(u'\0'));
    emit submitted(sharePassword(bytes));
}

// submit() doesn't set the busy state itself; it starts here. An earlier problem is hidden so that
// it doesn't seem to belong to the new attempt.
void AuthenticationDialog::showChecking() {
    setBusy(true);
    problem_->hide();
}

void AuthenticationDialog::showRefused() {
    showProblem(QStringLiteral("Incorrect password. Try again."));
}

// Kept apart from a refusal: here the check itself failed, so the text doesn't call the password
// wrong.
void AuthenticationDialog::showFailure(const std::string& detail) {
    showProblem(QStringLiteral("Your password couldn't be checked (%1).")
                    .arg(QString::fromStdString(detail)));
}

QString AuthenticationDialog::problem() const {
    // isHidden() asks about the label itself, so the answer is right even while the dialog is not
    // on screen; isVisible() would then be false regardless.
    return problem_->isHidden() ? QString() : problem_->text();
}

void AuthenticationDialog::setBusy(bool busy) {
    busy_ = busy;
    // Read-only, not disabled: a disabled field would hand the focus to Cancel, which then takes
    // the default button's place and the very next Return.
    password_->setReadOnly(busy);
    // textChanged doesn't fire when the busy state changes, so the button is worked out again here
    // by the same rule.
    ok_->setEnabled(!busy && !password_->text().isEmpty());
}

void AuthenticationDialog::showProblem(const QString& text) {
    // Comes first so that the field is editable again by the time it gets the focus.
    setBusy(false);
    problem_->setText(text);
    problem_->show();
    // Runs after the text is set and the label shown, because a hidden label adds nothing to the
    // layout's height.
    growToContent(this);
    password_->setFocus();
}

} // namespace orrindel
