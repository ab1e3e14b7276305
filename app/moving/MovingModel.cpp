/*
 * Moves or copies secrets into another project and settles what happens when the target already
 * has a name. requestMoveOrCopy checks the request and runs moveOrCopy inside the host's perform.
 * moveOrCopy either stores a PendingMove and stops, to be answered by a second request with
 * clashIDs and skipClashes, or passes the secrets one by one to transferSecret. A MoveRun gathers
 * what was moved and what was declined; finishMoveOrCopy uses it to set the selection and to ask
 * about declined secrets. Secrets already transferred stay in the target when a later one fails.
 */
#include "app/moving/MovingModel.h"

#include "app/model/AppClock.h"
#include "app/model/ListFormat.h"
#include "app/model/PartialFailure.h"
#include "app/model/Refusal.h"
#include "app/model/ShownText.h"
#include "app/moving/MovingHost.h"
#include "core/store/Ordering.h"
#include "core/store/SafeStore.h"
#include "core/store/SecretStore.h"
#include "core/store/StoreError.h"
#include "core/store/TrashError.h"

#include <QUuid>

#include <map>
#include <set>

namespace orrindel {

namespace {

bool isTrashError(const std::exception& error, TrashError::Case kind) {
    auto trash = dynamic_cast<const TrashError*>(&error);
    return trash && trash->kind() == kind;
}

PendingMove newPendingMove(std::vector<SecretSummary> summaries, std::vector<SecretSummary> clashes,
                           std::string target, bool copy, bool follow) {
    // A fresh id makes two questions about the same secrets unequal, because == compares the id
    // too.
    return {QUuid::createUuid(),
            std::move(summaries),
            std::move(clashes),
            std::move(target),
            copy,
            follow};
}

// The sentence naming the secrets a move left alone because the target had their names.
std::string declinedSentence(const std::string& target,
                             const std::vector<SecretSummary>& declined) {
    std::vector<std::string> names;
    for (const auto& summary : declined)
        names.push_back(shownText(summary.name));
    const std::string pronoun = declined.size() == 1 ? "it was" : "they were";
    return target + " already has " + conjunctionList(names) + ", so " + pronoun + " left where " +
           pronoun + ".";
}

// The original of a replacing move that couldn't be removed from its project.
Refusal originalKept(const Secret& moved, const std::string& source, bool replacedKept,
                     const std::exception& error) {
    // The new value is already in the target when this is built, so the message first says that it
    // arrived and then what became of the original.
    const std::string name = shownText(moved.name);
    std::string message =
        name + " in " + moved.project + " now has the value moved from " + source + ".";
    if (replacedKept)
        message += " The value it replaced is in Recently Deleted.";
    if (isTrashError(error, TrashError::Case::changedMeanwhile))
        message += " " + name + " in " + source +
                   " changed on another computer while it was being moved, so it was kept, and an "
                   "extra older copy of it is also in Recently Deleted.";
    else
        message += " " + name + " couldn't be removed from " + source +
                   ", so it is in both projects. Reason: " + shownErrorMessage(error);
    return Refusal("Moved, but the original was kept", message);
}

} // namespace

MovingModel::MovingModel(Services services, QObject* parent)
    : QObject(parent), host_(services.host), safe_(services.safe), clock_(services.clock) {}

MovingModel::~MovingModel() = default;

void MovingModel::setPendingMove(std::optional<PendingMove> value) {
    assignAndNotify(*this, pendingMove_, std::move(value), &MovingModel::pendingMoveChanged);
}

void MovingModel::requestMoveOrCopy(const std::vector<SecretSummary>& summaries,
                                    const std::string& target, bool copy,
                                    std::optional<std::set<std::string>> clashIDs,
                                    std::optional<bool> skipClashes, bool follow) {
    // Secrets already in the target are left out of the request; if none remain, it ends without
    // an alert.
    std::vector<SecretSummary> handled;
    for (const auto& summary : summaries)
        if (summary.project != target)
            handled.push_back(summary);
    if (handled.empty())
        return;
    if (host_.refuseWhilePaused())
        return;
    if (host_.detailHasUnsavedChanges()) {
        const auto chosen = host_.chosenSecretIDs();
        // The shorter message applies only when the one chosen secret is also the one requested.
        // Otherwise the alert names the secret in the detail pane, where the edits are.
        if (handled.size() == 1 && chosen.size() == 1 && *chosen.begin() == handled.front().id()) {
            host_.showUnsavedChangesAlert("Save or revert your changes to " +
                                          shownText(handled.front().name) + " before moving it.");
        } else {
            const auto selected = host_.selectedSummary();
            host_.showUnsavedChangesAlert(
                "Save or revert your changes to " +
                (selected ? shownText(selected->name) : "the secret you're editing") +
                " before moving or copying another secret.");
        }
        return;
    }
    // Names are counted across source projects: a/KEY and b/KEY would both need the name KEY in
    // the target. Refusing before perform means neither is moved.
    std::map<std::string, int> uses;
    for (const auto& summary : handled)
        ++uses[summary.name];
    for (const auto& summary : handled) {
        if (uses[summary.name] < 2)
            continue;
        const std::string name = shownText(summary.name);
        host_.setAlert(
            AppAlert::make("Two secrets named " + name,
                           target + " can hold only one " + name + ". Move them one at a time."));
        return;
    }
    host_.perform([&] { moveOrCopy(handled, target, copy, clashIDs, skipClashes, follow); });
}

void MovingModel::moveOrCopy(const std::vector<SecretSummary>& summaries, const std::string& target,
                             bool copy, const std::optional<std::set<std::string>>& clashIDs,
                             std::optional<bool> skipClashes, bool follow) {
    // With either argument present the question counts as answered. It is asked before any
    // transfer, so cancelling leaves the store as it was.
    if (!clashIDs && !skipClashes) {
        std::vector<SecretSummary> clashes;
        for (const auto& summary : summaries)
            if (host_.store().secret(target, summary.name))
                clashes.push_back(summary);
        if (!clashes.empty()) {
            setPendingMove(newPendingMove(summaries, std::move(clashes), target, copy, follow));
            return;
        }
    }

    MoveRun run;
    std::optional<double> position = host_.nextPosition(target);
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        const SecretSummary& summary = summaries[i];
        // A secret outside clashIDs is neither skipped nor replaced; if the target has its name
        // all the same, transferSecret declines it.
        const bool clashing = clashIDs && clashIDs->count(summary.id());
        if (clashing && skipClashes == true)
            continue;
        const bool replace = clashing && skipClashes == false;
        try {
            auto moved = transferSecret(summary, target, copy, replace, position);
            if (!moved) {
                run.declined.push_back(summary);
                continue;
            }
            run.moved.push_back(summary);
            // Only a secret that arrived advances the position: if the first gets p, the next gets
            // p + Ordering::spacing.
            if (position)
                *position += Ordering::spacing;
        } catch (...) {
            // The selection is brought up to date before the exception leaves, as earlier secrets
            // may already have moved.
            run.failed = true;
            finishMoveOrCopy(run, target, copy, follow);
            // A request for a single secret has no partial result to describe, so the original
            // error goes on unchanged.
            if (summaries.size() == 1)
                throw;
            std::string reason = shownErrorMessage(std::current_exception());
            if (!run.declined.empty())
                reason += " " + declinedSentence(target, run.declined);
            const auto text = partialFailureText(copy ? "Copied" : "Moved",
                                                 copy ? "couldn't be copied" : "couldn't be moved",
                                                 i, summaries, summary, reason);
            throw Refusal(text.title, text.message);
        }
    }
    finishMoveOrCopy(run, target, copy, follow);
}

void MovingModel::finishMoveOrCopy(const MoveRun& run, const std::string& target, bool copy,
                                   bool follow) {
    // Following selects the secrets at their new ids, such as b/KEY for KEY moved to b. Without
    // it, a move takes the moved ids out of the selection, while a copy leaves the selection
    // alone.
    if (follow && !run.moved.empty()) {
        std::set<std::string> ids;
        for (const auto& summary : run.moved)
            ids.insert(target + "/" + summary.name);
        host_.showMovedSecrets(target, std::move(ids));
    } else if (!copy) {
        auto ids = host_.chosenSecretIDs();
        for (const auto& summary : run.moved)
            ids.erase(summary.id());
        host_.chooseSecrets(std::move(ids));
    }
    // The declined secrets are both the request and its clashes, since each was refused for its
    // name. After a failure no question is asked, because the error text already names them.
    if (!run.declined.empty() && !run.failed)
        setPendingMove(newPendingMove(run.declined, run.declined, target, copy, follow));
}

std::optional<Secret> MovingModel::transferSecret(const SecretSummary& summary,
                                                  const std::string& target, bool copy,
                                                  bool replace, std::optional<double> position) {
    if (summary.isReadOnly)
        throw StoreError::unreadableMetadata(summary.name);
    // The summary can be older than the store, so the read-only flag is checked again in a fresh
    // listing.
    for (const auto& listed : host_.store().listSecrets(summary.project))
        if (listed.name == summary.name && listed.isReadOnly)
            throw StoreError::unreadableMetadata(summary.name);

    const auto existing = host_.store().secret(target, summary.name);
    if (existing && !replace)
        return std::nullopt;
    const auto source = host_.store().secret(summary.project, summary.name);
    if (!source)
        throw StoreError::secretNotFound(summary.name);

    Secret moved = *source;
    moved.project = target;
    if (!moved.metadata.added)
        moved.metadata.added = summary.added;
    if (!moved.metadata.modified)
        moved.metadata.modified = summary.modified;
    // A replacing secret takes over the place of the one it replaces; any other gets the position
    // passed in.
    moved.metadata.position = existing ? existing->metadata.position : position;

    if (replace) {
        // The target is written before the source is deleted, so a failure in between leaves the
        // value in both projects rather than in neither.
        const auto replaced = safe_.saveSecret(moved);
        if (!copy) {
            try {
                safe_.deleteSecret(summary.project, summary.name);
            } catch (const std::exception& error) {
                throw originalKept(moved, summary.project, replaced.has_value(), error);
            }
        }
        return moved;
    }
    try {
        if (copy) {
            host_.store().addSecret(moved);
        } else {
            host_.store().moveSecret(summary.project, summary.name, target, summary.name);
            // The extra write is needed only when a date was filled in or the position changed.
            if (moved.metadata != source->metadata)
                host_.store().updateMetadata(target, summary.name, moved.metadata);
        }
    } catch (const StoreError& error) {
        // The target got the name between the check above and this write. The secret then counts
        // as declined, while other store errors go up to moveOrCopy.
        if (error.kind() == StoreError::Case::secretExists)
            return std::nullopt;
        throw;
    }
    return moved;
}

} // namespace orrindel
