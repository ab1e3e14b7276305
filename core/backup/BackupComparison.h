#pragma once

#include <string>
#include <vector>

namespace orrindel {

// How each item of a backup relates to what the store holds now.
struct BackupComparison {
    enum class Status { missingHere, sameAsNow, differentFromNow };

    struct Item {
        // The record's service, "/" and account.
        std::string id;
        std::string project;
        // The secret's name; the project's name for a marker item; for Recently Deleted the
        // name in its record.
        std::string name;
        Status status = Status::missingHere;
        // A project marker item, or the Recently Deleted copy of a deleted project's settings.
        bool isMarker = false;

        // Texts compare by canonical equivalence.
        friend bool operator==(const Item& a, const Item& b);
    };

    // Every record of a project service (secrets and markers), in snapshot order.
    std::vector<Item> secrets;
    // Every readable Recently Deleted record, in snapshot order.
    std::vector<Item> trashEntries;
    // Ids of Recently Deleted records whose record can't be read.
    std::vector<std::string> unrestorable;

    friend bool operator==(const BackupComparison&, const BackupComparison&) = default;
};

} // namespace orrindel
