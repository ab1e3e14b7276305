/*
 * Converts the words of a Recently Deleted record to and from enums, and builds list entries from
 * item attributes. An item without a decodable record still gives an entry, so that it can be
 * listed and deleted.
 */
#include "core/store/TrashEntry.h"

#include "core/store/TrashRecord.h"

namespace orrindel {

std::string_view toString(TrashEntry::Kind kind) {
    return kind == TrashEntry::Kind::secret ? "secret" : "project";
}

std::string_view toString(TrashEntry::Reason reason) {
    switch (reason) {
    case TrashEntry::Reason::deleted:
        return "deleted";
    case TrashEntry::Reason::replaced:
        return "replaced";
    case TrashEntry::Reason::projectDeleted:
        return "projectDeleted";
    }
    return {};
}

std::optional<TrashEntry::Kind> trashKindFromString(std::string_view text) {
    if (text == "secret")
        return TrashEntry::Kind::secret;
    if (text == "project")
        return TrashEntry::Kind::project;
    return std::nullopt;
}

std::optional<TrashEntry::Reason> trashReasonFromString(std::string_view text) {
    if (text == "deleted")
        return TrashEntry::Reason::deleted;
    if (text == "replaced")
        return TrashEntry::Reason::replaced;
    if (text == "projectDeleted")
        return TrashEntry::Reason::projectDeleted;
    return std::nullopt;
}

// The id is all that is known here; the kind and reason keep their defaults and say nothing about
// the item, so check isReadable before using them.
TrashEntry TrashEntry::unreadable(std::string id) {
    TrashEntry entry;
    entry.id = std::move(id);
    entry.deletedAt = distantPast;
    return entry;
}

TrashEntry TrashEntry::fromAttributes(const RawAttributes& attributes) {
    // A missing record and one that doesn't decode end the same way, with the account kept as the
    // id.
    if (!attributes.generic)
        return unreadable(attributes.account);
    auto record = TrashRecord::decode(*attributes.generic);
    if (!record)
        return unreadable(attributes.account);
    TrashEntry entry;
    entry.id = attributes.account;
    entry.kind = record->kind;
    entry.original = RawAttributes{record->original.service, record->original.account,
                                   record->original.label, record->original.generic};
    entry.project = std::move(record->project);
    entry.name = std::move(record->name);
    entry.reason = record->reason;
    entry.batch = std::move(record->batch);
    entry.deletedAt = record->deletedAt;
    // Entries start out unreadable; this is set only once the record has decoded and its fields
    // have been taken over.
    entry.isReadable = true;
    return entry;
}

} // namespace orrindel
