#pragma once

#include "app/backups/Password.h"
#include "app/model/BackgroundRunner.h"
#include "app/model/Mailbox.h"
#include "app/shell/PamCheck.h"

#include <functional>
#include <memory>
#include <string>

namespace orrindel {

// Checks the owner's password with PAM away from the main thread. Destroying the checker
// waits for a check under way.
class PasswordChecker {
  public:
    explicit PasswordChecker(PamService service = {}, std::string user = currentUserName());

    const std::string& user() const { return user_; }

    // Runs the check on a worker and calls done through the mailbox with the verdict (dropped
    // once the mailbox is closed). The worker lets go of the password as soon as PAM is done
    // with it, so the last copy is wiped then.
    void check(SharedPassword password, std::shared_ptr<Mailbox> mailbox,
               std::function<void(PamVerdict)> done);

  private:
    PamService service_;
    std::string user_;
    ThreadPoolRunner runner_;
};

} // namespace orrindel
