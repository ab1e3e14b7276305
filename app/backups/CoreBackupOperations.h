/*
 * Declares the implementation of BackupOperations that works on the core's real backup format. An
 * instance holds nothing but two sets of options, which the methods pass on to the core with each
 * call. Keys, passwords, snapshots and stores arrive as arguments and are not kept between calls.
 */
#pragma once

#include "app/backups/BackupOperations.h"
#include "core/backup/BackupCrypto.h"

namespace orrindel {

// The backup operations of the core's backup format, files and snapshots.
class CoreBackupOperations : public BackupOperations {
  public:
    // Uses the default options of both the crypto and the file code.
    CoreBackupOperations() = default;
    // Takes both sets by value and moves them in, so later changes to the caller's objects have no
    // effect here.
    CoreBackupOperations(BackupCrypto::Options crypto, BackupFiles::Options files)
        : crypto_(std::move(crypto)), files_(std::move(files)) {}

    BackupKeyRecord makeKeyRecord(std::string_view password, std::uint32_t rounds) override;
    bool isPasswordFor(const BackupKeyRecord& record, std::string_view password) override;

    Snapshot snapshot(SecretStore& store, const std::string& computerName,
                      const std::string& appVersion, Date now) override;
    // Expects the decrypted bytes that openFile() returns, not the content of the file itself.
    BackupSnapshot decodeSnapshot(const Bytes& opened) override;
    BackupComparison compare(const BackupSnapshot& snapshot, SecretStore& store) override;
    BackupRestore::Outcome restore(const std::set<std::string>& selected,
                                   const BackupSnapshot& snapshot, const SafeStore& safe,
                                   const BackupComparison& comparison) override;

    Bytes seal(const Bytes& plaintext, const BackupKeyRecord& record) override;
    Bytes openFile(const Path& file, std::string_view password) override;
    BackupHeader readHeader(const Path& file) override;

    std::string fileName(Date date, std::string_view computerName) override;
    Path writeNew(const Bytes& bytes, const Path& folder, const std::string& name) override;
    void writeTo(const Bytes& bytes, const Path& location) override;
    BackupFiles::FolderSummary folderSummary(const Path& folder) override;
    std::optional<Date> modificationTime(const Path& file) override;

  private:
    BackupCrypto::Options crypto_;
    BackupFiles::Options files_;
};

} // namespace orrindel
