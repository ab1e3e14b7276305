/*
 * Deletes a whole project in two phases, so that no secret is removed before a copy of it has been
 * verified. It lists the items, refuses unreadable metadata, copies everything under one batch id,
 * then deletes each secret that still matches its copy. The settings item goes last, and only if
 * no secrets remain and the settings are unchanged. A failure while copying undoes the copies; a
 * failure while deleting leaves them in place.
 */
#include "core/store/SafeStore.h"

#include "core/store/Project.h"
#include "core/store/StoreError.h"
#include "core/store/TrashError.h"

#include <algorithm>
#include <exception>

namespace orrindel {
namespace {

struct Listing {
    std::vector<RawItem> secrets;
    std::optional<RawItem> settings;
};

Listing split(std::vector<RawItem> items) {
    Listing listing;
    for (auto& item : items) {
        // Only the first marker item becomes the settings; further ones are dropped from the
        // listing.
        if (item.account != Project::markerAccount)
            listing.secrets.push_back(std::move(item));
        else if (!listing.settings)
            listing.settings = std::move(item);
    }
    return listing;
}

} // namespace

ProjectDeletion SafeStore::deleteProject(const std::string& project) const {
    if (project == Project::shared)
        throw StoreError::sharedIsProtected();
    const std::string service = store->service(project);
    auto items = store->rawItems(service);
    if (items.empty())
        throw StoreError::projectNotFound(project);
    const Listing listing = split(std::move(items));
    // Checked for every secret up front, so unreadable metadata stops the deletion before any copy
    // exists.
    for (const auto& secret : listing.secrets)
        if (secret.generic && !decodeSecretMetadata(*secret.generic))
            throw StoreError::unreadableMetadata(secret.account);

    // Copy phase: every copy is made and verified before anything is deleted; any failure
    // removes the copies made so far.
    const std::string batch = newUuid();
    std::vector<TrashEntry> copies;
    try {
        for (const auto& secret : listing.secrets)
            copies.push_back(keepVerifiedCopy(secret, project, secret.account,
                                              TrashEntry::Kind::secret,
                                              TrashEntry::Reason::projectDeleted, batch));
        // A project can have secrets but no marker item. An empty one is made up then, so the
        // batch still gets its project entry.
        RawItem settings = listing.settings.value_or(
            RawItem{service, std::string(Project::markerAccount), std::nullopt, {}, std::nullopt});
        settings.value.clear();
        copies.push_back(keepVerifiedCopy(settings, project, project, TrashEntry::Kind::project,
                                          TrashEntry::Reason::projectDeleted, batch));
    } catch (...) {
        // Covers only finished copies: one that fails inside keepVerifiedCopy never reaches this
        // list.
        for (const auto& copy : copies)
            discardEntryItem(copy.id);
        throw;
    }

    // Delete phase: no roll-back. A secret that is no longer exactly as copied stays.
    ProjectDeletion outcome{batch, 0, {}, {}, false};
    std::optional<std::string> firstError;
    auto remember = [&](const std::exception& e) {
        if (!firstError)
            firstError = e.what();
    };
    for (const auto& secret : listing.secrets) {
        std::optional<RawItem> current;
        // One failing secret does not stop the others; the first error is kept and thrown after
        // the loop.
        try {
            current = store->rawItem(service, secret.account);
        } catch (const std::exception& e) {
            remember(e);
            continue;
        }
        // Compares the whole item: value, label and generic data. A secret that is gone also
        // counts as changed.
        if (!current || *current != secret) {
            outcome.keptChanged.push_back(secret.account);
            continue;
        }
        try {
            store->deleteSecret(project, secret.account);
            ++outcome.archived;
        } catch (const std::exception& e) {
            remember(e);
        }
    }
    // Thrown before the settings are touched, so the project still exists. With five secrets, one
    // failed and one changed, it reports three archived and one kept.
    if (firstError)
        throw TrashError::projectPartlyDeleted(
            project, outcome.archived, static_cast<std::int64_t>(outcome.keptChanged.size()),
            *firstError);

    std::vector<std::string> remaining;
    // Lists the service again, since secrets may have been added after the first listing.
    for (auto& item : store->rawItems(service))
        if (item.account != Project::markerAccount)
            remaining.push_back(std::move(item.account));
    auto currentSettings = store->rawItem(service, std::string(Project::markerAccount));
    // Settings that changed, or that appeared after the listing, keep the project even when no
    // secrets remain.
    if (!remaining.empty() ||
        (currentSettings && (!listing.settings || *currentSettings != *listing.settings))) {
        outcome.projectKept = true;
    } else if (currentSettings) {
        try {
            store->deleteRawItem(service, std::string(Project::markerAccount));
        } catch (const StoreError& e) {
            // Settings already gone are the result wanted, so only other errors are passed on.
            if (e.kind() != StoreError::Case::secretNotFound)
                throw;
        }
    }
    // Names already in keptChanged are skipped, so none is reported under both headings.
    for (auto& name : remaining)
        if (std::find(outcome.keptChanged.begin(), outcome.keptChanged.end(), name) ==
            outcome.keptChanged.end())
            outcome.keptArrived.push_back(std::move(name));
    return outcome;
}

} // namespace orrindel
