#pragma once

#include "app/model/ChangeSignal.h"
#include "app/model/ConcealedClipboard.h"
#include "app/model/OperationOutcome.h"
#include "app/model/SecretEdit.h"
#include "app/model/Unlocker.h"
#include "app/model/ValueAccess.h"
#include "core/store/Date.h"
#include "core/store/SecretSort.h"
#include "core/store/SecretSummary.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orrindel {

class Announcer;
class AppClock;
class Authenticator;
class Clipboard;
class EditingHost;
class SafeStore;
class Scheduler;
class ScheduledWake;

// Adding and editing secrets, creating, renaming, ordering and sorting projects, and copying
// names and values: it owns the gate in front of every reveal and copy of a value and the
// concealed clipboard that values go to. Lives on the main thread; each member that views
// follow has its own change signal, emitted when an assignment changed it, followed by
// `changed`.
class EditingModel : public QObject {
    Q_OBJECT

  public:
    // What the application hands the editing model; the references must outlive the model.
    struct Services {
        EditingHost& host;
        const SafeStore& safe;
        // Runs the copied mark's reset.
        Scheduler& scheduler;
        Announcer& announcer;
        std::shared_ptr<AppClock> clock;
        // Deadlines of the idle lock and of clearing a copied value, on the boot-time clock
        // that `clock` reads.
        std::shared_ptr<Scheduler> deadlines;
        Authenticator& authenticator;
        std::shared_ptr<Clipboard> clipboard;
        std::function<Date()> now;
    };

    explicit EditingModel(Services services, QObject* parent = nullptr);
    ~EditingModel() override;

    // The gate in front of every reveal and copy of a value; the Lock command locks it.
    Unlocker& unlocker() const { return *unlocker_; }
    // Copies of values, cleared after a minute; the application clears what is left at quit.
    ConcealedClipboard& concealedClipboard() const { return *concealedClipboard_; }
    // Asks the owner every time, without the unlocked window.
    const AuthenticateFresh& authenticateFresh() const { return authenticateFresh_; }
    // Copies the text concealed and announces it.
    const CopySecretText& copySecretText() const { return copySecretText_; }

    // --- Secrets (EditingModel.cpp) -------------------------------------------------------
    // Adds a new secret, dated now and placed after the project's positioned secrets; selects
    // it. Done when it was added.
    OperationOutcome addSecret(Secret secret);
    // Saves the editor's changes to the secret; an edit that outlived its secret is added as
    // a new secret. True when saved.
    bool saveEdits(const SecretSummary& summary, const SecretEdit& edit);
    // The stored value; none when the secret is gone or the store failed (shown as an alert).
    std::optional<Bytes> secretValue(const SecretSummary& summary);

    // --- Projects (EditingModel+Projects.cpp) ---------------------------------------------
    // Creates and selects the project; done when it is now the selected project.
    OperationOutcome createProject(const std::string& name);
    void renameProject(const std::string& current, const std::string& newName);
    // Moves the project at `index` of the host's projects to the offset `destination`;
    // "shared" stays.
    void moveProject(int index, int destination);
    void setSort(const SecretSort& sort, const std::string& project);

    // --- Copying (EditingModel+Copying.cpp) -----------------------------------------------
    // The secret whose name was just copied, marked in the list for a moment.
    const std::optional<std::string>& copiedNameID() const { return copiedNameID_; }
    void setCopiedNameID(std::optional<std::string> value);
    // Copies the names as plain text, one per line.
    void copyNames(const std::vector<SecretSummary>& summaries);
    // Shows the copied mark on the secret for 1.5 seconds and announces the copy.
    void markNameCopied(const SecretSummary& summary);
    // After the owner's authentication, copies the value concealed; done gets true when it was
    // copied. A file's value is never copied.
    void copyValue(const SecretSummary& summary, std::function<void(bool)> done);

  signals:
    void copiedNameIDChanged();
    // After each of the signals above.
    void changed();

  private:
    void saveEditBody(const SecretSummary& summary, const SecretEdit& edit);
    void saveOrphanedEditBody(const SecretSummary& summary, const SecretEdit& edit);

    Services services_;
    EditingHost& host_;
    std::unique_ptr<Unlocker> unlocker_;
    std::unique_ptr<ConcealedClipboard> concealedClipboard_;
    AuthenticateFresh authenticateFresh_;
    CopySecretText copySecretText_;
    std::optional<std::string> copiedNameID_;
    // The task that clears the copied mark; cancelled by dropping it.
    std::unique_ptr<ScheduledWake> copiedNameReset_;
};

} // namespace orrindel
