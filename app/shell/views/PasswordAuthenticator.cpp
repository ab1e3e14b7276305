/*
 * Turns a request into one yes or no: the submitted password goes to the checker along with the
 * mailbox, and the verdict comes back to a callback that holds its dialog weakly. A granted
 * verdict closes the dialog and answers true, rejecting the dialog answers false, and the other
 * outcomes leave it open with the request still pending.
 */
#include "app/shell/views/PasswordAuthenticator.h"

#include "app/shell/views/AuthenticationDialog.h"
#include "app/shell/views/WindowInFront.h"

#include <QPointer>

namespace orrindel {

PasswordAuthenticator::PasswordAuthenticator(std::shared_ptr<PasswordChecker> checker,
                                             QObject* parent)
    : QObject(parent), checker_(std::move(checker)), mailbox_(std::make_shared<Mailbox>(this)) {}

PasswordAuthenticator::~PasswordAuthenticator() {
    // Handlers and checks hold their own share of the mailbox, which can therefore outlive this
    // object, so it is closed here explicitly.
    mailbox_->close();
}

void PasswordAuthenticator::authenticate(const std::string& reason,
                                         std::function<void(bool)> done) {
    // The request is answered once: by the first verdict that grants, or by Cancel.
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(done));
    auto answer = [pending](bool granted) {
        if (!*pending)
            return;
        // Emptied before the call, so an answer that arrives while the callback runs finds nothing
        // left to call.
        auto call = std::move(*pending);
        *pending = nullptr;
        call(granted);
    };

    auto* dialog = new AuthenticationDialog(reason, checker_->user(), windowInFront());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::rejected, dialog, [answer] { answer(false); });
    connect(dialog, &AuthenticationDialog::submitted, dialog,
            [dialog, answer, checker = checker_, mailbox = mailbox_](SharedPassword password) {
                dialog->showChecking();
                checker->check(std::move(password), mailbox,
                               [dialog = QPointer<AuthenticationDialog>(dialog),
                                answer](const PamVerdict& verdict) {
                                   // A verdict may come after Cancel, when the dialog is hidden or
                                   // already deleted; it is dropped.
                                   if (!dialog || !dialog->isVisible())
                                       return;
                                   switch (verdict.outcome) {
                                   case PamVerdict::Outcome::granted:
                                       // accept() does not emit rejected, so the refusal handler
                                       // stays quiet and true is the answer given.
                                       dialog->accept();
                                       answer(true);
                                       break;
                                   case PamVerdict::Outcome::denied:
                                       dialog->showRefused();
                                       break;
                                   case PamVerdict::Outcome::failed:
                                       dialog->showFailure(verdict.detail);
                                       break;
                                   }
                               });
            });
    dialog->open();
    emit dialogOpened(dialog);
}

} // namespace orrindel
