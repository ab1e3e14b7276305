#pragma once

#include "core/backup/BackupRecord.h"
#include "core/store/Bytes.h"
#include "core/store/Date.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace orrindel {

class SecretStore;

// A text of the snapshot is not UTF-8, so its JSON could never be read back.
class BackupSnapshotEncodingError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The bytes are not the JSON of a snapshot.
class BackupSnapshotDecodingError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Every item of the store's projects and of Recently Deleted, with when, where and by which
// version it was taken. Its JSON is what a backup file seals. Never holds the backup key record.
struct BackupSnapshot {
    Date createdAt;
    std::string macName;
    std::string appVersion;
    // Sorted by service, then account.
    std::vector<BackupRecord> records;

    // Reads every project's service and the Recently Deleted service; store errors pass through.
    static BackupSnapshot make(SecretStore& store, std::string macName, std::string appVersion,
                               Date createdAt);

    // Compact JSON with sorted keys, "\/" for "/", dates in UTC whole seconds, bytes as padded
    // Base64, absent optionals as null. Throws BackupSnapshotEncodingError.
    Bytes encoded() const;
    // Throws BackupSnapshotDecodingError.
    static BackupSnapshot decode(const Bytes& json);
    // SHA-256 (64 lower-case hex digits) of the JSON of the records alone, so snapshots of the
    // same items agree whenever and wherever they were taken. Throws
    // BackupSnapshotEncodingError.
    std::string contentDigest() const;

    friend bool operator==(const BackupSnapshot& a, const BackupSnapshot& b);
};

} // namespace orrindel
