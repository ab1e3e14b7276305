/*
 * Routes desktop events to the shell model. Links go through receiveLink, which handles them at
 * once or queues them until wire has supplied a model and drainPendingLinks is called. A quit goes
 * through terminationDecision, which either allows it immediately or arranges a single later call
 * of answerDeferredTermination.
 */
#include "app/shell/AppDelegate.h"

#include "app/shell/Link.h"

#include <QPointer>
#include <QTimer>

namespace orrindel {

namespace {
constexpr std::string_view ourScheme = "orrindel";
}

// confirmQuit and reply must be set, since they are called without a check and an empty
// std::function throws; the other two callbacks may be empty.
AppDelegate::AppDelegate(Setup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)) {}

void AppDelegate::wire(std::weak_ptr<ShellModel> model, Backups backups, OpenWindow openAppWindow) {
    model_ = std::move(model);
    backups_ = std::move(backups);
    openAppWindow_ = std::move(openAppWindow);
}

void AppDelegate::receiveLinks(const std::vector<std::string>& links) {
    for (const auto& link : links)
        receiveLink(link, {});
}

void AppDelegate::receiveLink(const std::string& link, LinkAnswer answer) {
    auto tell = [&answer](HandOffAnswer what) {
        if (answer)
            answer(std::move(what));
    };
    if (linkSchemeOf(link) != ourScheme) {
        tell(HandOffAnswer::none());
        return;
    }
    if (model_.expired()) {
        pendingLinks_.push_back({link, std::move(answer)});
        return;
    }
    tell(handle(link));
}

void AppDelegate::drainPendingLinks() {
    // The queue is emptied before the loop, so a link queued during handling does not disturb the
    // iteration. Drain only after wire: without a model each link is answered with none and is
    // gone.
    auto links = std::exchange(pendingLinks_, {});
    for (auto& pending : links) {
        HandOffAnswer answer = handle(pending.link);
        if (pending.answer)
            pending.answer(std::move(answer));
    }
}

std::vector<std::string> AppDelegate::pendingLinks() const {
    std::vector<std::string> links;
    for (const auto& pending : pendingLinks_)
        links.push_back(pending.link);
    return links;
}

void AppDelegate::openWantedWindow(ShellModel& model) {
    if (openAppWindow_)
        openAppWindow_(model.showsOnboarding() ? "setup" : "main");
}

HandOffAnswer AppDelegate::handle(const std::string& link) {
    auto model = model_.lock();
    if (!model)
        return HandOffAnswer::none();
    openWantedWindow(*model);
    if (setup_.activate)
        setup_.activate();
    // Any host other than "export" goes to the import handler.
    if (linkHostOf(link) == "export")
        return model->handleExportLink(link);
    return model->handleImportLink(link);
}

void AppDelegate::requestQuit() {
    if (answerOutstanding_)
        return;
    if (terminationDecision() == Termination::now)
        setup_.reply(true);
}

// Returning later has side effects: it marks an answer as outstanding and schedules it. Returning
// now does not call reply; that is left to the caller.
AppDelegate::Termination AppDelegate::terminationDecision() {
    bool turningOn = backups_.isTurningOn && backups_.isTurningOn();
    if (!turningOn) {
        auto model = model_.lock();
        if (!model || !model->hasUnsavedInput())
            return Termination::now;
    }
    answerOutstanding_ = true;
    QPointer<AppDelegate> self(this);
    auto answerLater = [self] {
        // A later turn of the event loop, apart from whatever ended the wait.
        if (self)
            QTimer::singleShot(0, self.data(), &AppDelegate::answerDeferredTermination);
    };
    if (backups_.turnOnFinished)
        backups_.turnOnFinished(answerLater);
    else
        answerLater();
    return Termination::later;
}

void AppDelegate::answerDeferredTermination() {
    answerOutstanding_ = false;
    // Unsaved input is checked again, because it may have appeared or gone during the wait.
    auto model = model_.lock();
    if (model && model->hasUnsavedInput())
        setup_.reply(setup_.confirmQuit(*model));
    else
        setup_.reply(true);
}

bool AppDelegate::reopenWindow() {
    auto model = model_.lock();
    if (!model || !openAppWindow_)
        return true;
    openWantedWindow(*model);
    return false;
}

void AppDelegate::willTerminate() {
    if (setup_.clearConcealedCopyAtQuit)
        setup_.clearConcealedCopyAtQuit();
}

} // namespace orrindel
