/*
 * Runs checkPassword as a background task and carries its verdict to the caller's callback.
 */
#include "app/shell/PasswordChecker.h"

namespace orrindel {

PasswordChecker::PasswordChecker(PamService service, std::string user)
    : service_(std::move(service)), user_(std::move(user)) {}

void PasswordChecker::check(SharedPassword password, std::shared_ptr<Mailbox> mailbox,
                            std::function<void(PamVerdict)> done) {
    // The work writes the verdict here and the completion reads it. The password is shared in the
    // same way, so resetting it in the work drops this reference even while a closure lives on.
    auto verdict = std::make_shared<PamVerdict>();
    auto held = std::make_shared<SharedPassword>(std::move(password));
    runner_.run(
        WorkPriority::userInitiated, std::move(mailbox),
        [service = service_, user = user_, verdict, held] {
            *verdict = checkPassword(service, user, (*held)->text());
            held->reset();
        },
        [verdict, done = std::move(done)] { done(*verdict); });
}

} // namespace orrindel
