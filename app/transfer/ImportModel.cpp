/*
 * Holds what the Import sheet opens on and writes .env entries into a project's stored secrets.
 * The window and links both open the sheet through setShowingImport. An import passes from
 * importKeys, which settles the project, through importEntries, which asks whether stored data may
 * change, to writeEntries, which runs inside the host's perform. That last step compares the
 * host's loaded summaries with what the store holds at that moment, so a secret that turned up in
 * between is reported instead of replaced.
 */
#include "app/transfer/ImportModel.h"

#include "app/transfer/ImportHost.h"
#include "core/store/NameRule.h"
#include "core/store/SecretSummary.h"
#include "core/store/StoreError.h"
#include "core/tool/HandOffRequest.h"

#include <algorithm>

namespace orrindel {

namespace {

// A new secret keeps the added date its summary still knows, else gets now. A stored one keeps its
// other metadata but becomes text, so the filename and byte count are dropped. The modified date
// moves only with the value: importing the same value over a secret modified on Monday leaves
// Monday, and a missing date is filled from the summary or now.
SecretMetadata metadataForImport(const std::optional<Secret>& stored, const SecretSummary* summary,
                                 bool valueChanged, Date now) {
    if (!stored) {
        SecretMetadata fresh;
        fresh.added = summary && summary->added ? summary->added : std::optional<Date>(now);
        fresh.modified = now;
        return fresh;
    }
    SecretMetadata metadata = stored->metadata;
    metadata.kind = SecretKind::text;
    metadata.filename.reset();
    metadata.byteCount.reset();
    if (!metadata.added)
        metadata.added = summary && summary->added ? summary->added : std::optional<Date>(now);
    if (valueChanged)
        metadata.modified = now;
    else if (!metadata.modified)
        metadata.modified =
            summary && summary->modified ? summary->modified : std::optional<Date>(now);
    return metadata;
}

} // namespace

ImportModel::ImportModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

ImportModel::~ImportModel() = default;

bool ImportModel::canShowImportSheet() const {
    return services_.host.canShowImportSheet();
}

void ImportModel::setShowingImport(bool value) {
    const bool opening = value && !showingImport_;
    assign(showingImport_, value, &ImportModel::showingImportChanged);
    // Runs even when the sheet was already closed, so the next opening can't start on an old file.
    // The project stays, because the next opening picks it anew.
    if (!value) {
        setImportFile(std::nullopt);
        return;
    }
    // Setting true on an open sheet stops here, so the project it already has isn't swapped for
    // the selected one.
    if (!opening)
        return;
    // The host is asked after showingImport_ has become true. A refusal closes again through this
    // same method, so views get both an opening and a closing signal, and the file is forgotten.
    if (!canShowImportSheet()) {
        setShowingImport(false);
        return;
    }
    setImportProject(services_.host.selectedProject().value_or("shared"));
}

void ImportModel::setImportProject(std::string value) {
    assign(importProject_, std::move(value), &ImportModel::importProjectChanged);
}

void ImportModel::setImportFile(std::optional<std::filesystem::path> value) {
    assign(importFile_, std::move(value), &ImportModel::importFileChanged);
}

// The checks run from the link itself to the general gate, and the first that fails picks the
// alert. No state of the sheet changes until all have passed. The check for an open sheet must
// come before the setters at the end, which would otherwise put the link's project and file over
// those of the import in progress.
std::optional<AppAlert> ImportModel::handleImportLink(const std::string& link) {
    ImportHost& host = services_.host;
    auto refuse = [&host](std::string title, std::string message) {
        AppAlert refusal = AppAlert::make(std::move(title), std::move(message));
        host.setAlert(refusal);
        return std::optional<AppAlert>(std::move(refusal));
    };
    auto request = ImportRequest::fromUrl(link, services_.linkNamespace);
    if (!request)
        return refuse("Couldn't open this import",
                      "The link wasn't a valid kelto import. Run kelto import again in the "
                      "project's folder.");
    if (showingImport_)
        return refuse("An import is already open",
                      "Finish or cancel it, then run kelto import again.");
    if (host.showsOnboarding())
        return refuse("Import can't open right now",
                      "Finish or skip setup first, then run kelto import again.");
    if (!canShowImportSheet())
        return refuse("Import can't open right now",
                      host.pausedExportMessage("run kelto import again"));
    // Opening the sheet picks the selected project; the link's project must win over it.
    setShowingImport(true);
    setImportProject(request->project);
    setImportFile(std::filesystem::path(request->path));
    return std::nullopt;
}

std::optional<ImportOutcome>
ImportModel::importKeys(const std::vector<ImportEntry>& entries, const std::string& project,
                        std::optional<std::set<std::string>> expectedOverwrites) {
    std::vector<std::string> listed;
    // The store's own list comes first, so a project missing from the loaded list is still found.
    // When the store can't list, the loaded list has to do.
    try {
        listed = services_.safe.store->listProjects();
    } catch (...) {
        listed = services_.host.projects();
    }
    const bool exists = std::find(listed.begin(), listed.end(), project) != listed.end();
    if (!exists) {
        // The name rule applies only to a project about to be created; an existing one takes
        // imports whatever its name.
        if (!NameRule::isValidNewProjectName(project)) {
            services_.host.setAlert(AppAlert::make("Couldn't create " + project,
                                                   std::string(NameRule::projectNameHint)));
            return std::nullopt;
        }
        if (!services_.host.createProject(project))
            return std::nullopt;
    }
    return importEntries(entries, project, std::move(expectedOverwrites));
}

ImportOutcome ImportModel::importEntries(const std::vector<ImportEntry>& entries,
                                         const std::string& project,
                                         std::optional<std::set<std::string>> expectedOverwrites) {
    ImportOutcome outcome;
    // A refusal gives back an outcome with nothing imported and empty lists.
    if (services_.host.refuseStoreChanges())
        return outcome;
    // The outcome is filled by reference, so when a key fails halfway, the keys counted before it
    // are still reported; the host shows the failure itself.
    services_.host.perform([&] { writeEntries(entries, project, expectedOverwrites, outcome); });
    return outcome;
}

// Each entry ends in one list of the outcome or in its count, unless an error ends the whole run.
// The order of the checks matters: unreadable and file secrets are set aside first, then secrets
// that may not be replaced, and only then are values compared and written.
void ImportModel::writeEntries(const std::vector<ImportEntry>& entries, const std::string& project,
                               const std::optional<std::set<std::string>>& expectedOverwrites,
                               ImportOutcome& outcome) {
    SecretStore& store = *services_.safe.store;
    const Date now = services_.now();
    // Stays none when the project has no manual order, and new secrets then get no position
    // either. Otherwise each new key takes the next step of 1000: starting at 4000, three new keys
    // get 4000, 5000 and 6000.
    std::optional<double> position = services_.host.nextPosition(project);
    for (const auto& entry : entries) {
        const SecretSummary* summary = nullptr;
        for (const auto& s : services_.host.allSummaries())
            if (s.project == project && s.name == entry.name) {
                summary = &s;
                break;
            }
        // Comes before the store is asked, so a secret with unreadable details is not even
        // fetched.
        if (summary && summary->isReadOnly) {
            outcome.unreadable.push_back(entry.name);
            continue;
        }
        const std::optional<Secret> stored = store.secret(project, entry.name);
        if (stored && stored->metadata.kind == SecretKind::file) {
            outcome.files.push_back(entry.name);
            continue;
        }
        // The loaded summary counts as well as the store: a name listed as a file is left alone
        // even when the store now has text or nothing under it.
        if (summary && summary->metadata.kind == SecretKind::file) {
            outcome.files.push_back(entry.name);
            continue;
        }
        if (stored) {
            // With a preview, only the names it offered may be replaced: if it offered A and B is
            // stored too, B goes to appeared. Without one, a stored secret may be replaced when
            // the loaded summaries already list it.
            const bool mayReplace =
                expectedOverwrites ? expectedOverwrites->count(entry.name) > 0 : summary != nullptr;
            if (!mayReplace) {
                outcome.appeared.push_back(entry.name);
                continue;
            }
        }
        const Bytes value = toBytes(entry.value);
        const bool unchanged = stored && stored->value == value;
        SecretMetadata metadata = metadataForImport(stored, summary, !unchanged, now);
        // An equal value is not saved again, so no replaced copy is made. The metadata is written
        // only when it differs, for example when a missing date was filled in.
        if (unchanged) {
            if (metadata != stored->metadata)
                store.updateMetadata(project, entry.name, metadata);
            ++outcome.imported;
            continue;
        }
        if (!stored) {
            metadata.position = position;
            // Moves on before the write, so a key that turns out to exist leaves a gap in the
            // positions, not a duplicate.
            if (position)
                *position += 1000;
            try {
                store.addSecret({project, entry.name, value, metadata});
            } catch (const StoreError& error) {
                // The name was free when read above but taken by the time of the write, so it
                // counts as appeared. Another store error ends the import; keys written before it
                // stay written.
                if (error.kind() != StoreError::Case::secretExists)
                    throw;
                outcome.appeared.push_back(entry.name);
                continue;
            }
            ++outcome.imported;
            continue;
        }
        services_.safe.saveSecret({project, entry.name, value, metadata});
        ++outcome.imported;
    }
}

std::vector<std::string> ImportModel::importSkippedNotes(const std::vector<std::string>& files,
                                                         const std::vector<std::string>& unreadable,
                                                         const std::vector<std::string>& appeared) {
    std::vector<std::string> notes;
    for (const auto& name : files)
        notes.push_back(name + " is stored as a file and wasn't replaced.");
    for (const auto& name : unreadable)
        notes.push_back(name + " couldn't be read, so it wasn't changed.");
    for (const auto& name : appeared)
        notes.push_back(name + " appeared since the preview, so it wasn't replaced.");
    return notes;
}

} // namespace orrindel
