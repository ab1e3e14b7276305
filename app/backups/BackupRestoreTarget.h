#pragma once

#include "app/model/Result.h"
#include "core/backup/BackupComparison.h"
#include "core/backup/BackupRestore.h"
#include "core/backup/BackupSnapshot.h"
#include "core/store/SecretStore.h"

#include <memory>
#include <set>
#include <string>

namespace orrindel {

// What a restore from a backup needs of the application: the store to compare the backup with,
// and the restore itself, which notes the change and reloads.
class BackupRestoreTarget {
  public:
    virtual ~BackupRestoreTarget() = default;

    virtual const std::shared_ptr<SecretStore>& sharedStore() const = 0;
    virtual void restoreFromBackup(BackupSnapshot snapshot, BackupComparison comparison,
                                   std::set<std::string> selection,
                                   Done<BackupRestore::Outcome> done) = 0;
};

} // namespace orrindel
