#pragma once

#include "app/model/ChangeSignal.h"
#include "app/moving/DragRecorder.h"
#include "app/moving/PendingMove.h"
#include "core/store/Ordering.h"
#include "core/store/Secret.h"
#include "core/store/SecretSummary.h"

#include <QObject>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orrindel {

class AppClock;
class MovingHost;
class SafeStore;

// Moving and copying secrets between projects (asking first about the names the target
// already has), drags and drops inside the windows, the manual order of a project's secrets,
// and tagging by a drop. Lives on the main thread; the member that views follow has its own
// change signal, emitted when an assignment changed it, followed by `changed`.
class MovingModel : public QObject {
    Q_OBJECT

  public:
    // What the application hands the area; the references must outlive the model.
    struct Services {
        MovingHost& host;
        const SafeStore& safe;
        // Dates what a drop changes and times the drags on its boot clock.
        const AppClock& clock;
    };

    explicit MovingModel(Services services, QObject* parent = nullptr);
    ~MovingModel() override;

    MovingHost& host() const { return host_; }

    // --- Moving and copying (MovingModel.cpp) --------------------------------------------
    // The move or copy that waits for the user's answer about the names the target has.
    const std::optional<PendingMove>& pendingMove() const { return pendingMove_; }
    void setPendingMove(std::optional<PendingMove> value);
    // The entry of every move or copy. Without clashIDs and skipClashes it first asks about the
    // names the target already holds (pendingMove); with them, skipClashes false replaces the
    // clashing secrets and true leaves them where they are.
    void requestMoveOrCopy(const std::vector<SecretSummary>& summaries, const std::string& target,
                           bool copy, std::optional<std::set<std::string>> clashIDs,
                           std::optional<bool> skipClashes, bool follow);
    void moveOrCopy(const std::vector<SecretSummary>& summaries, const std::string& target,
                    bool copy, const std::optional<std::set<std::string>>& clashIDs,
                    std::optional<bool> skipClashes, bool follow);
    // The secret as written to the target; none when the target has the name and replace is
    // false (also when it got the name meanwhile).
    std::optional<Secret> transferSecret(const SecretSummary& summary, const std::string& target,
                                         bool copy, bool replace, std::optional<double> position);

    // --- Drags, drops and the manual order (MovingModel+Drops.cpp) ------------------------
    // Only drags this application started, at most a minute before on the boot clock, are
    // accepted, and each once.
    static std::string secretDragPayload(const SecretSummary& summary);
    static std::string projectDragPayload(const std::string& project);
    DragRecorder& dragRecorder() { return dragRecorder_; }
    void recordDrag(std::string payload);
    bool takeRecentDrag(const std::string& payload);
    // Manual order in the list; destination counts like an insertion point before the move.
    bool dropSecret(const std::vector<std::string>& dropped, int destination);
    // Project order in the sidebar, counted in projects; "shared" stays first.
    bool dropProject(const std::vector<std::string>& dropped, int destination);
    void addTag(const std::string& tag, const std::vector<SecretSummary>& summaries);
    void reorderSecret(int from, int destination);
    void applyManualOrder(const std::string& project, const Ordering::PositionMap& positions,
                          const std::map<std::string, SecretSummary>& summaries);

  signals:
    void pendingMoveChanged();
    // After the signal above.
    void changed();

  private:
    // What one move or copy did so far.
    struct MoveRun {
        std::vector<SecretSummary> moved;
        std::vector<SecretSummary> declined;
        bool failed = false;
    };
    void finishMoveOrCopy(const MoveRun& run, const std::string& target, bool copy, bool follow);

    MovingHost& host_;
    const SafeStore& safe_;
    const AppClock& clock_;
    std::optional<PendingMove> pendingMove_;
    DragRecorder dragRecorder_;
};

} // namespace orrindel
