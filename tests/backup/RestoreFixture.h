/*
 * Builds BackupRecord and BackupSnapshot values in memory for restore tests, without writing to a
 * store. RecordMaker takes the service names from the store it refers to and encodes the metadata
 * itself; snapshotOf wraps the records under the fixed date, and idsOf turns records into a set
 * that compares without regard to their order.
 */
#pragma once

#include "core/backup/BackupRestore.h"
#include "core/store/ProjectMetadata.h"
#include "core/store/SecretMetadata.h"

#include "tests/backup/SnapshotFixture.h"

#include <memory>
#include <set>
#include <vector>

namespace orrindel::testing {

// Builds backup records for one store, in the shapes the store itself writes.
struct RecordMaker {
    // A reference, so the store must outlive the maker.
    const SecretStore& store;

    // The default is the encoding of empty metadata; pass std::nullopt for a record with no
    // metadata at all.
    BackupRecord secret(const std::string& project, const std::string& name,
                        const std::string& value,
                        std::optional<Bytes> generic = toBytes(encodeSecretMetadata({}))) const {
        return {store.service(project), name, std::nullopt, toBytes(value), std::move(generic)};
    }
    BackupRecord marker(const std::string& project, double position = 1) const {
        return {store.service(project),
                "__project__",
                std::nullopt,
                {},
                toBytes(encodeProjectMetadata(ProjectMetadata{.position = position}))};
    }
    // The id becomes the record's account, while the original service and name travel in the JSON.
    BackupRecord trash(const std::string& id, const std::string& project, const std::string& name,
                       const std::string& value,
                       std::optional<std::string> batch = std::nullopt) const {
        return {store.trashService(), id, std::nullopt, toBytes(value),
                trashRecordJson(store.service(project), name, project, name,
                                TrashEntry::Kind::secret, std::move(batch))};
    }
};

inline BackupSnapshot snapshotOf(std::vector<BackupRecord> records) {
    return BackupSnapshot{fixedDate, "computer", "1.0", std::move(records)};
}

// Records with equal ids collapse into one, so the set can be smaller than the list.
inline std::set<std::string> idsOf(const std::vector<BackupRecord>& records) {
    std::set<std::string> ids;
    for (const auto& r : records)
        ids.insert(r.id());
    return ids;
}

} // namespace orrindel::testing
