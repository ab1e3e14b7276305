#pragma once

#include "app/shell/ShellModel.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orrindel {

// The application's answers to the events of the desktop: links handed over by the tool, a
// quit, a reopen, the end of the process. It exists from the start; the launch work wires it to
// the model, and links that arrive before that wait in order. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT

  public:
    // The window with the given id ("main" or "setup") is opened or brought forward.
    using OpenWindow = std::function<void(const std::string& id)>;
    // The quit confirmation: true only when the user chose to discard and quit.
    using ConfirmQuit = std::function<bool(ShellModel&)>;
    // The answer to a quit request: true ends the application.
    using Reply = std::function<void(bool quit)>;
    // Told once what became of a link: opened, or refused and why; `none` when it was not ours.
    using LinkAnswer = std::function<void(HandOffAnswer)>;

    // What a quit waits for of the backup controller; both empty when there is none.
    struct Backups {
        std::function<bool()> isTurningOn;
        // Calls its argument once no turn-on runs.
        std::function<void(std::function<void()>)> turnOnFinished;
    };

    enum class Termination { now, later };

    struct Setup {
        ConfirmQuit confirmQuit;
        Reply reply;
        // Brings the application to the front; may be empty.
        std::function<void()> activate;
        // Clears a concealed copy of ours still on the clipboard; may be empty.
        std::function<void()> clearConcealedCopyAtQuit;
    };

    explicit AppDelegate(Setup setup, QObject* parent = nullptr);

    // Done once by the launch work. The model is held weakly.
    void wire(std::weak_ptr<ShellModel> model, Backups backups, OpenWindow openAppWindow);

    // Keeps the links of our scheme: queued while no model is wired, else handled in order.
    void receiveLinks(const std::vector<std::string>& links);
    // One link, whose answer comes once it has been handled (which may be after a wait in the
    // queue).
    void receiveLink(const std::string& link, LinkAnswer answer);
    // Handles the queued links in order and empties the queue.
    void drainPendingLinks();
    std::vector<std::string> pendingLinks() const;

    // A quit request: ends now (through reply) or answers later, exactly once, through reply.
    // While a deferred answer is outstanding, further requests are ignored.
    void requestQuit();
    Termination terminationDecision();
    void answerDeferredTermination();

    // The user opens the application again. False when this delegate brought a window up;
    // true leaves it to the platform (nothing is wired yet).
    bool reopenWindow();

    // The application is ending.
    void willTerminate();

  private:
    struct PendingLink {
        std::string link;
        LinkAnswer answer;
    };

    HandOffAnswer handle(const std::string& link);
    void openWantedWindow(ShellModel& model);

    Setup setup_;
    std::weak_ptr<ShellModel> model_;
    Backups backups_;
    OpenWindow openAppWindow_;
    std::vector<PendingLink> pendingLinks_;
    bool answerOutstanding_ = false;
};

} // namespace orrindel
