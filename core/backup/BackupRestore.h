#pragma once

#include "core/backup/BackupComparison.h"
#include "core/backup/BackupSnapshot.h"
#include "core/store/SafeStore.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

// Validating a backup against the store, comparing it item by item, and putting selected items
// back. Nothing here removes an item, and nothing is overwritten without keeping the value it
// replaces in Recently Deleted.
namespace orrindel::BackupRestore {

inline constexpr std::size_t maxItems = 100'000;

struct Outcome {
    std::vector<std::string> restored;
    std::vector<std::string> skipped;
    std::vector<std::string> failed;
    std::vector<std::string> createdProjects;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

enum class AddResult { added, exists, failed };

std::optional<std::string> projectForService(const std::string& service, const SecretStore& store);

// Throws BackupError (tooManyItems, notRestorable) or the store's error. Changes nothing.
void validate(const BackupSnapshot& snapshot, SecretStore& store);
// Throws what validate throws, and the store's errors. Changes nothing.
BackupComparison compare(const BackupSnapshot& snapshot, SecretStore& store);

// Throws only before its first write: validation errors and a failure to list the projects.
// Every other failure is confined to its item, which is listed as failed.
Outcome restore(const std::set<std::string>& selected, const BackupSnapshot& snapshot,
                const SafeStore& safe, const BackupComparison& comparison);

// Adds the record as a new item and reads it back. Never throws.
AddResult addVerified(const BackupRecord& record, SecretStore& store);
// Same value bytes and the same generic attribute (both absent or equal); labels don't count.
bool sameContent(const RawItem& stored, const BackupRecord& record);

} // namespace orrindel::BackupRestore
