#pragma once

#include "app/model/Authenticator.h"
#include "app/model/Mailbox.h"
#include "app/shell/PasswordChecker.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace orrindel {

class AuthenticationDialog;

// The device owner's authentication on Linux: a dialog of ours that shows the reason and asks
// for the account password, which PAM checks on a worker thread. Each request has its own
// dialog; a wrong password asks again, Cancel refuses.
class PasswordAuthenticator : public QObject, public Authenticator {
    Q_OBJECT

  public:
    explicit PasswordAuthenticator(std::shared_ptr<PasswordChecker> checker,
                                   QObject* parent = nullptr);
    ~PasswordAuthenticator() override;

    void authenticate(const std::string& reason, std::function<void(bool)> done) override;

  signals:
    // A dialog was opened for a request (tests and the gallery reach it through this).
    void dialogOpened(AuthenticationDialog* dialog);

  private:
    std::shared_ptr<PasswordChecker> checker_;
    std::shared_ptr<Mailbox> mailbox_;
};

} // namespace orrindel
