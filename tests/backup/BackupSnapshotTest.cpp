/*
 * Pins down how a store is turned into a snapshot and how that snapshot is written to and read
 * from JSON. A sample store is captured, encoded and compared with a golden file, which also fixes
 * the content digest. Small stores that reorder their results or fail show that record order
 * belongs to the snapshot and that store errors reach the caller. The remaining tests cover dates,
 * refused input, and text that is equal or invalid as Unicode.
 */
#include "core/backup/BackupSnapshot.h"
#include "core/platform/Sha256.h"
#include "core/store/InMemoryStore.h"
#include "core/store/StoreError.h"

#include "tests/backup/SnapshotFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace orrindel;
using orrindel::testing::fillSampleStore;
using orrindel::testing::fixedDate;

namespace {

// The build has to define the macro as a string holding the fixtures directory.
const std::string goldenPath = std::string(ORRINDEL_BACKUP_FIXTURES) + "/snapshot.golden.json";

// Binary mode keeps line endings untouched, which a byte-for-byte comparison needs. A file that
// can't be opened gives an empty string, not an error, so callers have to check for that.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Hands out projects and items in reverse order, to show the snapshot's order is its own.
class ReversingStore : public InMemoryStore {
  public:
    std::vector<std::string> listProjects() override {
        auto p = InMemoryStore::listProjects();
        std::reverse(p.begin(), p.end());
        return p;
    }
    std::vector<RawItem> rawItems(const std::string& service) override {
        auto items = InMemoryStore::rawItems(service);
        std::reverse(items.begin(), items.end());
        return items;
    }
};

// Fails for the trash service alone, so listing projects and their items still works and the error
// can only come from reading the trash.
class FailingTrashStore : public InMemoryStore {
  public:
    std::vector<RawItem> rawItems(const std::string& service) override {
        if (service == trashService())
            throw StoreError::unavailable("locked");
        return InMemoryStore::rawItems(service);
    }
};

} // namespace

TEST(BackupSnapshot_Json, MatchesTheGoldenFileByteForByte) {
    InMemoryStore store;
    fillSampleStore(store);
    // The computer name mixes accented text, a typographic quote, a slash and a tab, so the golden
    // file also fixes how each of them is written.
    const auto snapshot =
        BackupSnapshot::make(store, "Zo\u00eb\u2019s box/2\t", "1.4.0", fixedDate);
    const std::string json = toString(snapshot.encoded());
    // Setting the variable, to whatever value, rewrites the golden file first, so the comparison
    // below then passes by itself. The temporary stream is closed at the end of the statement,
    // before the file is read back. The digest literal further down still has to be updated by
    // hand.
    if (std::getenv("ORRINDEL_WRITE_GOLDEN"))
        std::ofstream(goldenPath, std::ios::binary) << json;
    const std::string golden = readText(goldenPath);
    ASSERT_FALSE(golden.empty()) << goldenPath;
    EXPECT_EQ(json, golden);
    EXPECT_EQ(BackupSnapshot::decode(toBytes(golden)), snapshot);

    // The digest is of the records' JSON alone: the array that ends the golden object.
    const std::string key = "\"records\":";
    const auto at = golden.find(key);
    ASSERT_NE(at, std::string::npos);
    // The cut below drops exactly one closing brace, so a newline at the end of the golden file
    // would break it.
    ASSERT_EQ(golden.back(), '}');
    // Takes everything after the key except the final brace. For {"records":[]} the key starts at
    // 1 and is 10 long, so 14 - 1 - 1 - 10 = 2 characters are left: [].
    const std::string records = golden.substr(at + key.size(), golden.size() - 1 - at - key.size());
    EXPECT_EQ(snapshot.contentDigest(), sha256HexString(sha256(toBytes(records))));
    // The check above ties the digest to the JSON; this literal also notices when both change
    // together.
    EXPECT_EQ(snapshot.contentDigest(),
              "44cdc430e8c11596f1ba8aaa7eee9a57c97fc476dc4b2a207845f93b6bad2c3b");
}

TEST(BackupSnapshot_Make, EveryProjectAndRecentlyDeletedButNeverTheKey) {
    ReversingStore store;
    fillSampleStore(store);
    const auto snapshot = BackupSnapshot::make(store, "m", "1", fixedDate);
    std::vector<std::string> ids;
    for (const auto& r : snapshot.records)
        ids.push_back(r.id());
    // Sorted by id although the store lists everything backwards. The trash comes first because
    // '-' sorts before '.', and __project__ comes last in its project because '_' sorts after
    // capital letters. No backup key item appears.
    EXPECT_EQ(ids, (std::vector<std::string>{
                       "mem-trash/9F1C2E3A-0000-4000-8000-000000000001",
                       "mem.my-app/API_KEY",
                       "mem.my-app/DB_URL",
                       "mem.my-app/__project__",
                       "mem.shared/NODE_ENV",
                   }));
    const auto& marker = snapshot.records[3];
    EXPECT_TRUE(marker.value.empty());
    EXPECT_EQ(snapshot.macName, "m");
    EXPECT_EQ(snapshot.appVersion, "1");
    EXPECT_EQ(snapshot.createdAt, fixedDate);
}

TEST(BackupSnapshot_Make, EmptyStoreHasNoRecords) {
    InMemoryStore store;
    // Date{0} is the reference date, the start of 2001 in UTC. An empty store still writes the
    // records array.
    const auto snapshot = BackupSnapshot::make(store, "m", "?", Date{0});
    EXPECT_EQ(
        toString(snapshot.encoded()),
        R"({"appVersion":"?","createdAt":"2001-01-01T00:00:00Z","macName":"m","records":[]})");
}

TEST(BackupSnapshot_Make, StoreErrorsPassThrough) {
    FailingTrashStore store;
    // The error keeps its own type, and a snapshot lacking the trash is never returned.
    EXPECT_THROW(BackupSnapshot::make(store, "m", "1", fixedDate), StoreError);
}

TEST(BackupSnapshot_Digest, DependsOnItemsOnly) {
    InMemoryStore store;
    fillSampleStore(store);
    // The two snapshots differ in computer name, version and time but hold the same items, so
    // their digests agree while the snapshots themselves are unequal.
    const auto a = BackupSnapshot::make(store, "one", "1.0", fixedDate);
    const auto b =
        BackupSnapshot::make(store, "two", "2.0", Date{fixedDate.sinceReferenceDate + 60});
    const std::string digest = a.contentDigest();
    EXPECT_EQ(digest.size(), 64u);
    EXPECT_TRUE(std::all_of(digest.begin(), digest.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    }));
    EXPECT_EQ(b.contentDigest(), digest);
    EXPECT_NE(a, b);

    // Index 1 is the API_KEY record in id order. Label and generic each count towards the digest,
    // and a missing generic differs from a present one. The sample record must have a generic,
    // since push_back below reaches into the optional.
    auto labelChanged = a;
    labelChanged.records[1].label = "API key";
    EXPECT_NE(labelChanged.contentDigest(), digest);
    auto genericChanged = a;
    genericChanged.records[1].generic->push_back(' ');
    EXPECT_NE(genericChanged.contentDigest(), digest);
    auto genericGone = a;
    genericGone.records[1].generic.reset();
    EXPECT_NE(genericGone.contentDigest(), digest);
}

TEST(BackupSnapshot_Dates, WholeSecondsOnly) {
    // The extra 0.75 s is cut off, not rounded: the text says second 32, where rounding would give
    // 33. So a snapshot with a fractional time doesn't equal its decoded form, though its records
    // do.
    BackupSnapshot snapshot{Date{fixedDate.sinceReferenceDate + 0.75}, "m", "1", {}};
    const Bytes json = snapshot.encoded();
    EXPECT_NE(toString(json).find("\"createdAt\":\"2026-12-14T05:14:32Z\""), std::string::npos);
    const auto decoded = BackupSnapshot::decode(json);
    EXPECT_EQ(decoded.createdAt, fixedDate);
    EXPECT_NE(decoded, snapshot);
    EXPECT_EQ(decoded.records, snapshot.records);
}

TEST(BackupSnapshot_Decode, OptionalFieldsAndRefusals) {
    const std::string head =
        R"({"appVersion":"1","createdAt":"2026-12-14T05:14:32Z","macName":"m",)";
    // Missing and null optional fields both decode to an empty optional, an unknown key is
    // ignored, and an empty value is accepted. "AA==" is Base64 for a single zero byte.
    const auto decoded = BackupSnapshot::decode(toBytes(
        head + R"("records":[{"service":"s","account":"a","value":"AA=="},)" +
        R"({"service":"s","account":"b","value":"","label":null,"generic":null,"extra":1}]})"));
    ASSERT_EQ(decoded.records.size(), 2u);
    for (const auto& r : decoded.records) {
        EXPECT_FALSE(r.label);
        EXPECT_FALSE(r.generic);
    }
    EXPECT_EQ(decoded.records[0].value, Bytes{0});

    // Covers missing fields, bad Base64, wrong types, malformed dates and broken JSON, all of
    // which must end in the same error type. The plain literals are wrapped in std::string because
    // a braced list in a range-for needs a single element type.
    for (
        const std::string& bad : {
            head + R"("records":[{"service":"s","account":"a"}]})",
            head + R"("records":[{"service":"s","account":"a","value":"A"}]})",
            head + R"("records":[{"service":"s","account":"a","value":"","generic":"*"}]})",
            head + R"("records":[{"service":"s","account":1,"value":""}]})",
            head + R"("records":{}})",
            head + "}",
            std::string(
                R"({"appVersion":"1","createdAt":"2026-12-14T05:14:32.5Z","macName":"m","records":[]})"),
            std::string(
                R"({"appVersion":"1","createdAt":"2026-12-14 05:14:32","macName":"m","records":[]})"),
            std::string(
                R"({"appVersion":"1","createdAt":"2026-13-14T05:14:32Z","macName":"m","records":[]})"),
            std::string(R"({"createdAt":"2026-12-14T05:14:32Z","macName":"m","records":[]})"),
            std::string("[]"),
            std::string("{"),
        }) {
        EXPECT_THROW(BackupSnapshot::decode(toBytes(bad)), BackupSnapshotDecodingError) << bad;
    }
}

TEST(BackupSnapshot_Equality, CanonicalEquivalentTexts) {
    // The same letters, once composed and once as e plus a combining accent: canonically
    // equivalent texts compare equal although their bytes differ.
    BackupRecord a{"s", "caf\u00e9", "l\u00e9", Bytes{1}, std::nullopt};
    BackupRecord b{"s", "cafe\u0301", "le\u0301", Bytes{1}, std::nullopt};
    EXPECT_EQ(a, b);
    // Present but empty bytes are not the same as no bytes at all.
    b.generic = Bytes{};
    EXPECT_NE(a, b);
}

TEST(BackupSnapshot_Json, TextThatIsNotUtf8IsRefusedRatherThanWrittenUnreadable) {
    BackupSnapshot snapshot{fixedDate, "m", "1", {{"mem.app", "A\xff", std::nullopt, {}, {}}}};
    EXPECT_THROW(snapshot.encoded(), BackupSnapshotEncodingError);
    EXPECT_THROW(snapshot.contentDigest(), BackupSnapshotEncodingError);
    // With the account repaired, the next refusal can only come from the computer name, which ends
    // in the first byte of an unfinished two-byte sequence.
    snapshot.records[0].account = "A";
    snapshot.macName = "\xc3";
    EXPECT_THROW(snapshot.encoded(), BackupSnapshotEncodingError);
}
