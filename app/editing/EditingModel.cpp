/*
 * Adds secrets, saves the editor's changes and reads values, and sets up the unlocker and the
 * concealed clipboard that copying relies on. Saving takes one of two paths: a secret still in the
 * store is read again, checked against the edit and updated, while an edit whose secret vanished
 * becomes a new secret. Both bodies report trouble by throwing, and the host's `perform` around
 * them turns that into an outcome.
 */
#include "app/editing/EditingModel.h"

#include "app/editing/EditingHost.h"
#include "app/model/Announcer.h"
#include "app/model/Authenticator.h"
#include "app/model/Refusal.h"
#include "app/model/ShownText.h"
#include "app/model/ValueText.h"
#include "core/store/NameRule.h"
#include "core/store/SafeStore.h"
#include "core/store/SecretStore.h"
#include "core/store/StoreError.h"
#include "core/store/TagRule.h"

#include <QString>

#include <algorithm>

namespace orrindel {
namespace {

// Step by step what the editor changed, applied to metadata that starts as stored.
void applyEdit(SecretMetadata& metadata, const SecretEdit& edit) {
    // File details, tags and the hide setting are optional in an edit: when absent, the stored
    // ones stay.
    if (edit.fileMetadata) {
        metadata.kind = edit.fileMetadata->kind;
        metadata.filename = edit.fileMetadata->filename;
        metadata.byteCount = edit.fileMetadata->byteCount;
    }
    if (edit.tags) {
        auto tags = TagRule::normalizeTags(*edit.tags);
        // A list that normalizes to nothing is stored as no tags at all, not as an empty list.
        metadata.tags = tags.empty() ? std::nullopt : std::optional(std::move(tags));
    }
    if (edit.hideInAgentOutput)
        metadata.hideInAgentOutput = *edit.hideInAgentOutput;
    // Unlike the fields above, the note is applied each time, so an empty one removes the stored
    // note.
    metadata.note = edit.note.empty() ? std::nullopt : std::optional(edit.note);
}

// Whether anything the user can see differs; the manual position and the dates don't count.
bool sameContent(const Secret& a, const Secret& b) {
    // Missing tags and an empty list count as equal.
    const auto tags = [](const SecretMetadata& m) {
        return m.tags.value_or(std::vector<std::string>{});
    };
    return a.value == b.value && a.name == b.name && a.metadata.note == b.metadata.note &&
           tags(a.metadata) == tags(b.metadata) && a.metadata.kind == b.metadata.kind &&
           a.metadata.filename == b.metadata.filename &&
           a.metadata.byteCount == b.metadata.byteCount &&
           a.metadata.hideInAgentOutput == b.metadata.hideInAgentOutput;
}

std::string decodedText(const Bytes& value) {
    return valueText(value).toStdString();
}

} // namespace

// `host_` is read from `services_`, not from the parameter, which has been moved from by then;
// this needs `services_` to be declared first.
EditingModel::EditingModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), host_(services_.host) {
    // Captures the authenticator rather than the model, because the unlocker gets its own copy of
    // this function.
    authenticateFresh_ = [authenticator = &services_.authenticator](
                             const std::string& reason, std::function<void(bool)> done) {
        authenticator->authenticate(reason, std::move(done));
    };
    unlocker_ =
        std::make_unique<Unlocker>(authenticateFresh_, services_.clock, services_.deadlines);
    concealedClipboard_ =
        std::make_unique<ConcealedClipboard>(services_.clipboard, services_.deadlines);
    copySecretText_ = [this](const std::string& text) {
        concealedClipboard_->copyConcealed(QString::fromStdString(text),
                                           ConcealedClipboard::clearDelay);
        services_.announcer.announce("Copied");
    };
}

EditingModel::~EditingModel() = default;

OperationOutcome EditingModel::addSecret(Secret secret) {
    if (auto refused = host_.refusalWhilePaused())
        return *refused;
    if (host_.detailHasUnsavedChanges()) {
        host_.showUnsavedChangesAlert("Save or revert your changes first.");
        return OperationOutcome::stopped(host_.alert());
    }
    const Date now = services_.now();
    secret.metadata.added = now;
    secret.metadata.modified = now;
    // The position and both dates are set here, so whatever the caller filled in for them is
    // overwritten.
    secret.metadata.position = host_.nextPosition(secret.project);
    return host_.perform([&] {
        host_.store().addSecret(secret);
        // Reached only when the store took the secret; a throw above leaves the selection alone.
        host_.setSelectedSecretIDs({secret.id()});
    });
}

bool EditingModel::saveEdits(const SecretSummary& summary, const SecretEdit& edit) {
    if (host_.refuseWhilePaused())
        return false;
    const auto& orphaned = host_.orphanedSummary();
    // The ids decide the path: only an edit of the very secret recorded as orphaned is saved as a
    // new one.
    if (orphaned && orphaned->id() == summary.id())
        return host_.perform([&] { saveOrphanedEditBody(summary, edit); }).done;
    return host_.perform([&] { saveEditBody(summary, edit); }).done;
}

void EditingModel::saveEditBody(const SecretSummary& summary, const SecretEdit& edit) {
    if (!NameRule::isValidVariableName(edit.name))
        throw StoreError::invalidName(edit.name);
    if (summary.isReadOnly)
        throw StoreError::unreadableMetadata(summary.name);
    // The summary may be older than the store, so the edit is checked against and built on what is
    // stored now.
    const std::optional<Secret> stored = host_.store().secret(summary.project, summary.name);
    if (!stored)
        throw StoreError::secretNotFound(summary.name);

    // Refuses to overwrite a value the user hasn't seen. With "a" revealed and "c" typed, a stored
    // "b" is refused; a stored "a" is what the user saw, and a stored "c" already equals the edit,
    // so both go ahead.
    if (edit.revealedText && edit.newValue && stored->value != *edit.newValue &&
        decodedText(stored->value) != *edit.revealedText)
        throw Refusal("Not saved",
                      shownText(summary.name) +
                          " changed on another computer after you revealed it. Your edit wasn't "
                          "saved. Reveal it again to see the new value.");

    // Checked before anything is written, so a taken name leaves the stored secret as it was.
    if (edit.name != summary.name && host_.store().secret(summary.project, edit.name))
        throw StoreError::secretExists(edit.name);

    // Starting from the stored secret keeps what the editor doesn't touch, such as the manual
    // position.
    Secret edited = *stored;
    if (edit.newValue)
        edited.value = *edit.newValue;
    applyEdit(edited.metadata, edit);
    if (!edited.metadata.added)
        edited.metadata.added = summary.added;
    edited.name = edit.name;
    // Saving without a visible change keeps the old modified date, with the summary's date filling
    // in when none is stored. A new name counts as a change.
    if (sameContent(edited, *stored))
        edited.metadata.modified =
            stored->metadata.modified ? stored->metadata.modified : summary.modified;
    else
        edited.metadata.modified = services_.now();

    // Without a new value or file only the metadata is written, and not even that when it is
    // equal.
    if (!edit.newValue && !edit.fileMetadata) {
        if (edited.metadata != stored->metadata)
            host_.store().updateMetadata(summary.project, summary.name, edited.metadata);
    } else {
        // The value is saved under the old name first and moved afterwards, so a move that fails
        // leaves the edited secret under its old name.
        Secret underOldName = edited;
        underOldName.name = summary.name;
        services_.safe.saveSecret(underOldName);
    }
    if (edit.name != summary.name)
        host_.store().moveSecret(summary.project, summary.name, summary.project, edit.name);
    host_.setSelectedSecretIDs({edited.id()});
}

void EditingModel::saveOrphanedEditBody(const SecretSummary& summary, const SecretEdit& edit) {
    if (!NameRule::isValidVariableName(edit.name))
        throw StoreError::invalidName(edit.name);
    // The store no longer has the value, so a draft that doesn't bring one can't be turned into a
    // secret.
    if (!edit.newValue)
        throw Refusal("Not saved",
                      shownText(summary.name) +
                          " no longer exists and its value isn't part of your changes, so there "
                          "is nothing to save as a new secret. Copy anything you want to keep, "
                          "then discard.");
    Secret secret{summary.project, edit.name, *edit.newValue, summary.metadata};
    applyEdit(secret.metadata, edit);
    const Date now = services_.now();
    secret.metadata.added = now;
    secret.metadata.modified = now;
    secret.metadata.position = host_.nextPosition(summary.project);

    // The project may have gone along with its secret and is created again if so.
    const auto projects = host_.store().listProjects();
    if (std::find(projects.begin(), projects.end(), summary.project) == projects.end())
        host_.store().createProject(summary.project);
    try {
        host_.store().addSecret(secret);
    } catch (const StoreError& error) {
        // Only a clash with the secret's former name gets this message; a draft renamed to another
        // taken name passes on the store's own error.
        if (error.kind() == StoreError::Case::secretExists && error.text() == summary.name)
            throw Refusal("Not saved", "A secret named " + shownText(summary.name) +
                                           " exists again in " + summary.project +
                                           ". Rename your draft to keep it, or discard it.");
        throw;
    }
    // Cleared only after the add, so a failed save keeps the orphaned state and can be tried
    // again.
    host_.setOrphanedSummary(std::nullopt);
    host_.setSelectedSecretIDs({secret.id()});
}

std::optional<Bytes> EditingModel::secretValue(const SecretSummary& summary) {
    try {
        auto secret = host_.store().secret(summary.project, summary.name);
        if (!secret)
            return std::nullopt;
        return std::move(secret->value);
    } catch (...) {
        host_.showError(std::current_exception());
        return std::nullopt;
    }
}

} // namespace orrindel
