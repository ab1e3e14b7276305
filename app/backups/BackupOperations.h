#pragma once

#include "core/backup/BackupComparison.h"
#include "core/backup/BackupFiles.h"
#include "core/backup/BackupHeader.h"
#include "core/backup/BackupKeyRecord.h"
#include "core/backup/BackupRestore.h"
#include "core/backup/BackupSnapshot.h"
#include "core/store/Bytes.h"
#include "core/store/Date.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace orrindel {

class SecretStore;

// The backup format's operations that the backup controller uses: keys, snapshots, sealing and
// the files of a backup folder. Every operation may block and is called only from background
// work; each throws the format's own errors (BackupError, BackupFilesError, StoreError, ...).
class BackupOperations {
  public:
    using Path = std::filesystem::path;

    // What one snapshot of the store gives a run.
    struct Snapshot {
        BackupSnapshot snapshot;
        // Of the records alone, so equal items give equal digests whenever they were taken.
        std::string digest;
        // The bytes a backup file seals.
        Bytes encoded;
    };

    virtual ~BackupOperations() = default;

    virtual BackupKeyRecord makeKeyRecord(std::string_view password, std::uint32_t rounds) = 0;
    // True when the password derives the record's key.
    virtual bool isPasswordFor(const BackupKeyRecord& record, std::string_view password) = 0;

    virtual Snapshot snapshot(SecretStore& store, const std::string& computerName,
                              const std::string& appVersion, Date now) = 0;
    // The snapshot an opened backup holds; bytes that are not one throw BackupError damaged.
    virtual BackupSnapshot decodeSnapshot(const Bytes& opened) = 0;
    virtual BackupComparison compare(const BackupSnapshot& snapshot, SecretStore& store) = 0;
    virtual BackupRestore::Outcome restore(const std::set<std::string>& selected,
                                           const BackupSnapshot& snapshot, const SafeStore& safe,
                                           const BackupComparison& comparison) = 0;

    virtual Bytes seal(const Bytes& plaintext, const BackupKeyRecord& record) = 0;
    virtual Bytes openFile(const Path& file, std::string_view password) = 0;
    virtual BackupHeader readHeader(const Path& file) = 0;

    virtual std::string fileName(Date date, std::string_view computerName) = 0;
    // Exclusive, atomic and read back; gives the file written.
    virtual Path writeNew(const Bytes& bytes, const Path& folder, const std::string& name) = 0;
    virtual void writeTo(const Bytes& bytes, const Path& location) = 0;
    virtual BackupFiles::FolderSummary folderSummary(const Path& folder) = 0;
    // Absent when the file's attributes can't be read.
    virtual std::optional<Date> modificationTime(const Path& file) = 0;
};

} // namespace orrindel
