/*
 * Connects the backup controller's interface to the core's static functions. Key, sealing and
 * opening calls carry crypto_, and the two writing calls carry files_, so one object applies the
 * same options throughout. The methods mostly forward and let the core's exceptions pass. Taking a
 * snapshot, decoding one and reading a file's time add steps of their own.
 */
#include "app/backups/CoreBackupOperations.h"

#include "core/backup/BackupError.h"

#include <sys/stat.h>

namespace orrindel {

BackupKeyRecord CoreBackupOperations::makeKeyRecord(std::string_view password,
                                                    std::uint32_t rounds) {
    return BackupCrypto::makeKeyRecord(password, rounds, crypto_);
}

bool CoreBackupOperations::isPasswordFor(const BackupKeyRecord& record, std::string_view password) {
    return BackupCrypto::isPasswordFor(record, password, crypto_);
}

BackupOperations::Snapshot CoreBackupOperations::snapshot(SecretStore& store,
                                                          const std::string& computerName,
                                                          const std::string& appVersion, Date now) {
    BackupSnapshot taken = BackupSnapshot::make(store, computerName, appVersion, now);
    // Digest and encoding both come from this one snapshot, so they describe the same state of the
    // store. They must be computed before the move below, which leaves taken without dependable
    // content.
    std::string digest = taken.contentDigest();
    Bytes encoded = taken.encoded();
    return Snapshot{std::move(taken), std::move(digest), std::move(encoded)};
}

BackupSnapshot CoreBackupOperations::decodeSnapshot(const Bytes& opened) {
    // A file that decrypts but holds no snapshot is damaged like any other unreadable backup.
    try {
        // Only the decoding error is translated; any other exception passes through unchanged.
        // Callers can then handle a bad snapshot through BackupError, as the interface promises.
        return BackupSnapshot::decode(opened);
    } catch (const BackupSnapshotDecodingError&) {
        throw BackupError(BackupError::Case::damaged);
    }
}

BackupComparison CoreBackupOperations::compare(const BackupSnapshot& snapshot, SecretStore& store) {
    return BackupRestore::compare(snapshot, store);
}

BackupRestore::Outcome CoreBackupOperations::restore(const std::set<std::string>& selected,
                                                     const BackupSnapshot& snapshot,
                                                     const SafeStore& safe,
                                                     const BackupComparison& comparison) {
    return BackupRestore::restore(selected, snapshot, safe, comparison);
}

Bytes CoreBackupOperations::seal(const Bytes& plaintext, const BackupKeyRecord& record) {
    return BackupCrypto::seal(plaintext, record, crypto_);
}

Bytes CoreBackupOperations::openFile(const Path& file, std::string_view password) {
    // The options given here are the ones seal() uses, and the path is handed on as plain text.
    return BackupCrypto::openFile(file.string(), password, crypto_);
}

BackupHeader CoreBackupOperations::readHeader(const Path& file) {
    return BackupCrypto::readHeader(file.string(), crypto_);
}

std::string CoreBackupOperations::fileName(Date date, std::string_view computerName) {
    return BackupFiles::fileName(date, computerName);
}

BackupOperations::Path CoreBackupOperations::writeNew(const Bytes& bytes, const Path& folder,
                                                      const std::string& name) {
    // files_ governs this call and writeTo() alike, while fileName() and folderSummary() take no
    // options.
    return BackupFiles::writeNew(bytes, folder, name, files_);
}

void CoreBackupOperations::writeTo(const Bytes& bytes, const Path& location) {
    BackupFiles::writeTo(bytes, location, files_);
}

BackupFiles::FolderSummary CoreBackupOperations::folderSummary(const Path& folder) {
    return BackupFiles::folderSummary(folder);
}

std::optional<Date> CoreBackupOperations::modificationTime(const Path& file) {
    struct stat info {};
    // stat follows symbolic links, so a linked backup gives the time of its target. Any failure, a
    // missing file included, reads as absent instead of throwing.
    if (::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    // Joins whole seconds and nanoseconds into one value: 1000 s and 500,000,000 ns give 1000.5.
    return Date::fromUnix(static_cast<double>(info.st_mtim.tv_sec) +
                          static_cast<double>(info.st_mtim.tv_nsec) / 1e9);
}

} // namespace orrindel
