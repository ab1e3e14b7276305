#include "app/shell/AppDelegate.h"

#include "app/shell/Link.h"

#include <QPointer>
#include <QTimer>

namespace orrindel {

namespace {
constexpr std::string_view ourScheme = "orrindel";
}

AppDelegate::AppDelegate(Setup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)) {}

void AppDelegate::wire(std::weak_ptr<ShellModel> model, Backups backups, OpenWindow openAppWindow) {
    model_ = std::move(model);
    backups_ = std::move(backups);
    openAppWindow_ = std::move(openAppWindow);
}

void AppDelegate::receiveLinks(const std::vector<std::string>& links) {
    std::vector<std::string> kept;
    for (const auto& link : links)
        if (linkSchemeOf(link) == ourScheme)
            kept.push_back(link);
    if (model_.expired()) {
        pendingLinks_.insert(pendingLinks_.end(), kept.begin(), kept.end());
        return;
    }
    for (const auto& link : kept)
        handle(link);
}

void AppDelegate::drainPendingLinks() {
    auto links = std::exchange(pendingLinks_, {});
    for (const auto& link : links)
        handle(link);
}

void AppDelegate::openWantedWindow(ShellModel& model) {
    if (openAppWindow_)
        openAppWindow_(model.showsOnboarding() ? "setup" : "main");
}

void AppDelegate::handle(const std::string& link) {
    auto model = model_.lock();
    if (!model)
        return;
    openWantedWindow(*model);
    if (setup_.activate)
        setup_.activate();
    if (linkHostOf(link) == "export")
        model->handleExportLink(link);
    else
        model->handleImportLink(link);
}

void AppDelegate::requestQuit() {
    if (answerOutstanding_)
        return;
    if (terminationDecision() == Termination::now)
        setup_.reply(true);
}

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
