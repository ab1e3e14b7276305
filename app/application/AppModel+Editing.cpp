/*
 * Adds secrets, saves the editor's changes and reads values from the store. Changes run inside
 * perform, and the save bodies report a problem by throwing, so each check has to come before the
 * first write. An edit takes one of two paths: a secret still in the store is updated in place,
 * and one that vanished under an open draft is added as new. Both end by selecting the secret
 * under its final name.
 */
#include "app/application/AppModel.h"

#include "app/loading/LibraryModel.h"
#include "app/model/Refusal.h"
#include "app/selection/SelectionModel.h"
#include "core/store/NameRule.h"
#include "core/store/StoreError.h"
#include "core/store/TagRule.h"

#include <QString>

#include <algorithm>

namespace orrindel {
namespace {

// Step by step what the editor changed, applied to metadata that starts as stored.
void applyEdit(SecretMetadata& metadata, const SecretEdit& edit) {
    // Kind, filename and size describe one file together, so they are replaced as a set.
    if (edit.fileMetadata) {
        metadata.kind = edit.fileMetadata->kind;
        metadata.filename = edit.fileMetadata->filename;
        metadata.byteCount = edit.fileMetadata->byteCount;
    }
    if (edit.tags) {
        // Tags that normalize to an empty list are stored as no tags at all; an edit without tags
        // leaves the stored ones alone.
        auto tags = TagRule::normalizeTags(*edit.tags);
        metadata.tags = tags.empty() ? std::nullopt : std::optional(std::move(tags));
    }
    if (edit.hideInAgentOutput)
        metadata.hideInAgentOutput = *edit.hideInAgentOutput;
    // Unlike the fields above, the note is taken from every edit: an empty one removes the stored
    // note.
    metadata.note = edit.note.empty() ? std::nullopt : std::optional(edit.note);
}

// Whether anything the user can see differs; the manual position and the dates don't count.
bool sameContent(const Secret& a, const Secret& b) {
    // Missing tags and an empty list look the same to the user, so they compare equal.
    const auto tags = [](const SecretMetadata& m) {
        return m.tags.value_or(std::vector<std::string>{});
    };
    return a.value == b.value && a.name == b.name && a.metadata.note == b.metadata.note &&
           tags(a.metadata) == tags(b.metadata) && a.metadata.kind == b.metadata.kind &&
           a.metadata.filename == b.metadata.filename &&
           a.metadata.byteCount == b.metadata.byteCount &&
           a.metadata.hideInAgentOutput == b.metadata.hideInAgentOutput;
}

// Decodes as a value is decoded for display, with replacement characters for invalid UTF-8, so the
// result can be compared with text that was revealed.
std::string decodedText(const Bytes& value) {
    return QString::fromUtf8(reinterpret_cast<const char*>(value.data()),
                             static_cast<qsizetype>(value.size()))
        .toStdString();
}

} // namespace

bool AppModel::addSecret(Secret secret) {
    if (refuseWhilePaused())
        return false;
    // Adding selects the new secret, which would take the detail view away from a draft that isn't
    // saved.
    if (selection_->detailHasUnsavedChanges()) {
        showUnsavedChangesAlert();
        return false;
    }
    const Date now = now_();
    // Dates and position are set here, whatever the caller put in them.
    secret.metadata.added = now;
    secret.metadata.modified = now;
    secret.metadata.position = nextPosition(secret.project);
    return perform([&] {
        store_->addSecret(secret);
        selection_->setSelectedSecretIDs({secret.id()});
    });
}

bool AppModel::saveEdits(const SecretSummary& summary, const SecretEdit& edit) {
    if (refuseWhilePaused())
        return false;
    // The orphaned summary is the one whose secret has gone from the store; an ordinary save would
    // fail on it with secretNotFound.
    if (library_->orphanedSummary() && library_->orphanedSummary()->id() == summary.id())
        return perform([&] { saveOrphanedEditBody(summary, edit); });
    return perform([&] { saveEditBody(summary, edit); });
}

void AppModel::saveEditBody(const SecretSummary& summary, const SecretEdit& edit) {
    if (!NameRule::isValidVariableName(edit.name))
        throw StoreError::invalidName(edit.name);
    if (summary.isReadOnly)
        throw StoreError::unreadableMetadata(summary.name);
    // Read afresh, since the summary may be older than what is stored now.
    const std::optional<Secret> stored = store_->secret(summary.project, summary.name);
    if (!stored)
        throw StoreError::secretNotFound(summary.name);

    // Guards against overwriting a value the user never saw. Revealed "a", stored meanwhile "b":
    // typing "c" is refused, but typing "b" passes because the store already holds it. The
    // revealed side is text, so the stored bytes are decoded before the two are compared.
    if (edit.revealedText && edit.newValue && stored->value != *edit.newValue &&
        decodedText(stored->value) != *edit.revealedText)
        throw Refusal("Not saved",
                      summary.name +
                          " changed on another computer after you revealed it. Your edit wasn't "
                          "saved. Reveal it again to see the new value.");

    // Checked before any write; otherwise the new value would be saved and the rename would fail
    // after it.
    if (edit.name != summary.name && store_->secret(summary.project, edit.name))
        throw StoreError::secretExists(edit.name);

    // Starts from the stored secret, so whatever the edit doesn't mention, such as the position,
    // is kept.
    Secret edited = *stored;
    if (edit.newValue)
        edited.value = *edit.newValue;
    applyEdit(edited.metadata, edit);
    if (!edited.metadata.added)
        edited.metadata.added = summary.added;
    edited.name = edit.name;
    // Saving without a visible change keeps the modified date, falling back to the summary's when
    // the store has none. A new name counts as a change.
    if (sameContent(edited, *stored))
        edited.metadata.modified =
            stored->metadata.modified ? stored->metadata.modified : summary.modified;
    else
        edited.metadata.modified = now_();

    // With neither a value nor file details to save, only the metadata is written, and only if it
    // differs. It still can when the content is the same, for example when the added date was just
    // filled in.
    if (!edit.newValue && !edit.fileMetadata) {
        if (edited.metadata != stored->metadata)
            store_->updateMetadata(summary.project, summary.name, edited.metadata);
    } else {
        // Saved under the old name first and moved afterwards: for A renamed to B, the new value
        // lands in A, then A becomes B. If the move fails, the edit is kept under A.
        Secret underOldName = edited;
        underOldName.name = summary.name;
        safe_.saveSecret(underOldName);
    }
    if (edit.name != summary.name)
        store_->moveSecret(summary.project, summary.name, summary.project, edit.name);
    selection_->setSelectedSecretIDs({edited.id()});
}

void AppModel::saveOrphanedEditBody(const SecretSummary& summary, const SecretEdit& edit) {
    if (!NameRule::isValidVariableName(edit.name))
        throw StoreError::invalidName(edit.name);
    // The stored value is gone, so a draft that doesn't carry one has nothing to make a secret
    // from.
    if (!edit.newValue)
        throw Refusal("Not saved",
                      summary.name +
                          " no longer exists and its value isn't part of your changes, so there "
                          "is nothing to save as a new secret. Copy anything you want to keep, "
                          "then discard.");
    // The summary's metadata is the last known state, and the edit is laid over it; dates and
    // position are then set as for a new secret.
    Secret secret{summary.project, edit.name, *edit.newValue, summary.metadata};
    applyEdit(secret.metadata, edit);
    const Date now = now_();
    secret.metadata.added = now;
    secret.metadata.modified = now;
    secret.metadata.position = nextPosition(summary.project);

    // The project may have vanished along with its secret, and is made again before the secret is
    // added.
    const auto projects = store_->listProjects();
    if (std::find(projects.begin(), projects.end(), summary.project) == projects.end())
        store_->createProject(summary.project);
    try {
        store_->addSecret(secret);
    } catch (const StoreError& error) {
        // Only a clash with the draft's original name means that the secret came back. If the
        // draft was renamed to another name that is taken, the store's own error goes on.
        if (error.kind() == StoreError::Case::secretExists && error.text() == summary.name)
            throw Refusal("Not saved", "A secret named " + summary.name + " exists again in " +
                                           summary.project +
                                           ". Rename your draft to keep it, or discard it.");
        throw;
    }
    // Reached once the add has succeeded; after a failure the draft stays orphaned and can be
    // saved again.
    library_->setOrphanedSummary(std::nullopt);
    selection_->setSelectedSecretIDs({secret.id()});
}

// Nothing is returned both for a missing secret and for a failed read; only the failure shows an
// error.
std::optional<Bytes> AppModel::secretValue(const SecretSummary& summary) {
    try {
        auto secret = store_->secret(summary.project, summary.name);
        if (!secret)
            return std::nullopt;
        return std::move(secret->value);
    } catch (...) {
        showError(std::current_exception());
        return std::nullopt;
    }
}

} // namespace orrindel
