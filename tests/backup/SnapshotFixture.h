/*
 * Fills a store with a small, repeatable set of items and builds the JSON that describes a trashed
 * item. fillSampleStore creates one project in the usual way and adds the rest as raw items, which
 * lets it pick awkward values and leave fields out; its trashed item gets its metadata from
 * trashRecordJson.
 */
#pragma once

#include "core/store/InMemoryStore.h"
#include "core/store/SecretMetadata.h"
#include "core/store/TrashRecord.h"

#include <memory>

namespace orrindel::testing {

// Fixed dates keep every byte of a snapshot's JSON the same from run to run.
inline const Date fixedDate = Date::fromUnix(1'797'225'272.0); // 2026-12-14T05:14:32Z

// The service and account say where the item stood before it was trashed, and originalGeneric is
// the metadata it had there.
inline Bytes trashRecordJson(const std::string& service, const std::string& account,
                             const std::string& project, const std::string& name,
                             TrashEntry::Kind kind = TrashEntry::Kind::secret,
                             std::optional<std::string> batch = std::nullopt,
                             std::optional<Bytes> originalGeneric = std::nullopt) {
    TrashRecord record;
    record.kind = kind;
    record.original = {service, account, std::nullopt, std::move(originalGeneric)};
    record.project = project;
    record.name = name;
    record.reason = TrashEntry::Reason::deleted;
    record.batch = std::move(batch);
    record.deletedAt = fixedDate;
    return toBytes(record.encode());
}

// Two projects with secrets, a marker, a Recently Deleted copy and a backup key item.
inline void fillSampleStore(SecretStore& store) {
    store.createProject("my-app");
    // The value holds a two-byte UTF-8 character and the note holds quotes and a slash, text that
    // a JSON writer may have to escape.
    store.addRawItem({store.service("my-app"), "DB_URL", "DB_URL",
                      toBytes("postgres://user:p\xc3\xa4ss@db/app?ssl=1"),
                      toBytes(encodeSecretMetadata(SecretMetadata{.note = "prod \"main\"/eu"}))});
    // These bytes aren't valid UTF-8 and end in a zero, so handling them as text would damage
    // them.
    store.addRawItem({store.service("my-app"), "API_KEY", std::nullopt, Bytes{0xfb, 0xff, 0x00},
                      toBytes(encodeSecretMetadata(SecretMetadata{}))});
    store.addRawItem({store.service("shared"), "NODE_ENV", "NODE_ENV", toBytes("production"),
                      toBytes(encodeSecretMetadata(SecretMetadata{}))});
    // The account of a trashed item is an id; its old name is kept as the label and in the JSON.
    store.addRawItem(
        {store.trashService(), "9F1C2E3A-0000-4000-8000-000000000001", "OLD_TOKEN",
         toBytes("old\nvalue"),
         trashRecordJson(store.service("my-app"), "OLD_TOKEN", "my-app", "OLD_TOKEN")});
    store.addRawItem(
        {store.backupKeyService(), "current", std::nullopt, toBytes("{}"), std::nullopt});
}

} // namespace orrindel::testing
