/*
 * Pins the record that is stored with a deleted item, the entry read back from it, and the wording
 * of the related errors. A TrashRecord is encoded to JSON text, kept as the generic bytes of a
 * trash item, and decoded again by TrashEntry::fromAttributes, which falls back to an unreadable
 * entry when that fails. The shared helpers build a complete record and a minimal JSON text that
 * the tests then vary. The last tests cover restore names, the comparison of kept and current
 * items, and random identifiers.
 */
#include "core/store/TrashRecord.h"
#include "core/platform/Uuid.h"
#include "core/store/SafeStore.h"
#include "core/store/StoreError.h"
#include "core/store/TrashError.h"

#include <gtest/gtest.h>

#include <regex>

using namespace orrindel;

namespace {

// 2025-03-01T12:34:56Z
const Date kDate = Date::fromUnix(1740832496.0);

TrashRecord fullRecord() {
    return TrashRecord{
        TrashEntry::Kind::secret,
        {"mem.web", "API_KEY", "Orrindel web API_KEY", toBytes(R"({"kind":"text"})")},
        "web",
        "API_KEY",
        TrashEntry::Reason::projectDeleted,
        "B1",
        kDate};
}

// Leaves out batch, label and generic, so the text also serves as the smallest readable record.
// The date goes in as it is, which lets tests pass malformed ones.
std::string withDate(const std::string& date) {
    return R"({"deletedAt":")" + date +
           R"(","kind":"secret","name":"A","original":{"account":"A","service":"mem.web"},)"
           R"("project":"web","reason":"deleted"})";
}

} // namespace

TEST(TrashRecord_Json, WritesSortedKeysPaddedBase64AndWholeSeconds) {
    TrashRecord record = fullRecord();
    // The fraction is cut off, not rounded: 56.75 seconds is written as 56, where rounding would
    // give 57.
    record.deletedAt = Date{kDate.sinceReferenceDate + 0.75};
    EXPECT_EQ(
        record.encode(),
        R"({"batch":"B1","deletedAt":"2025-03-01T12:34:56Z","kind":"secret","name":"API_KEY",)"
        R"("original":{"account":"API_KEY","generic":"eyJraW5kIjoidGV4dCJ9",)"
        R"("label":"Orrindel web API_KEY","service":"mem.web"},"project":"web",)"
        R"("reason":"projectDeleted"})");
}

// Unlike the metadata encoders, which leave absent members out, a record writes them as null. A
// project's record has the marker account as its original account and the project's name as both
// name and project.
TEST(TrashRecord_Json, AbsentValuesAreWrittenAsNullAndReadBackEqual) {
    TrashRecord record{TrashEntry::Kind::project,
                       {"mem.web", "__project__", std::nullopt, std::nullopt},
                       "web",
                       "web",
                       TrashEntry::Reason::replaced,
                       std::nullopt,
                       kDate};
    std::string json = record.encode();
    EXPECT_EQ(json, R"({"batch":null,"deletedAt":"2025-03-01T12:34:56Z","kind":"project",)"
                    R"("name":"web","original":{"account":"__project__","generic":null,)"
                    R"("label":null,"service":"mem.web"},"project":"web","reason":"replaced"})");
    EXPECT_EQ(TrashRecord::decode(toBytes(json)), record);
}

TEST(TrashRecord_Json, RoundTripsGenericBytesOfEveryPaddingLength) {
    // Lengths 0 to 7 cover the three remainders by 3, which need no, two or one padding sign.
    // Length 0 also checks that empty bytes stay present instead of turning into an absent value.
    for (std::size_t n = 0; n < 8; ++n) {
        TrashRecord record = fullRecord();
        // Three FB bytes split into the 6-bit groups 62, 63, 47 and 59, so the last two symbols of
        // the base64 alphabet are used, the ones that differ in its URL form.
        record.original.generic = Bytes(n, 0xFB);
        EXPECT_EQ(TrashRecord::decode(toBytes(record.encode())), record) << n;
    }
}

TEST(TrashRecord_Json, MissingOrNullOptionalKeysReadAsAbsent) {
    auto record = TrashRecord::decode(toBytes(withDate("2025-03-01T12:34:56Z")));
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->batch);
    EXPECT_FALSE(record->original.label);
    EXPECT_FALSE(record->original.generic);
    EXPECT_EQ(record->deletedAt, kDate);
}

TEST(TrashRecord_Json, DatesOnlyInTheWholeSecondUtcForm) {
    struct Case {
        const char* date;
        bool readable;
    };
    // Being a real date isn't enough; the text must have the one form that encode writes. A
    // fraction of .000 and the offset +00:00 are refused though they name the same moment, and
    // 2025-02-29 is refused because 2025 is no leap year.
    const Case cases[] = {
        {"2025-03-01T12:34:56Z", true},       {"0001-01-01T00:00:00Z", true},
        {"9999-12-31T23:59:59Z", true},       {"2024-02-29T00:00:00Z", true},
        {"2025-03-01T12:34:56.5Z", false},    {"2025-03-01T12:34:56.000Z", false},
        {"2025-03-01T12:34:56+00:00", false}, {"2025-03-01T12:34:56", false},
        {"2025-03-01 12:34:56Z", false},      {"2025-02-29T00:00:00Z", false},
        {"2025-13-01T00:00:00Z", false},      {"2025-03-01T24:00:00Z", false},
        {"0000-01-01T00:00:00Z", false},      {"2025-3-01T12:34:56Z", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrashRecord::decode(toBytes(withDate(c.date))).has_value(), c.readable) << c.date;
    auto first = TrashRecord::decode(toBytes(withDate("0001-01-01T00:00:00Z")));
    ASSERT_TRUE(first);
    // Even the earliest readable date is later than distantPast, the date given to unreadable
    // entries, so the two can't be confused.
    EXPECT_GT(first->deletedAt, TrashEntry::distantPast);
}

TEST(TrashRecord_Json, UnreadableRecords) {
    const std::string good = withDate("2025-03-01T12:34:56Z");
    // Changes one piece of a copy of the good text, so a refusal can be traced to that piece. The
    // searched text must occur in it: otherwise find returns npos and replace throws.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The base64 cases check strict reading: eyJ lacks its padding and e yJ= contains a space, and
    // neither is repaired.
    const std::string cases[] = {
        "not json",
        "[]",
        replaced(R"("kind":"secret")", R"("kind":"Secret")"),
        replaced(R"("reason":"deleted")", R"("reason":"gone")"),
        replaced(R"("name":"A",)", ""),
        replaced(R"("name":"A")", R"("name":null)"),
        replaced(R"("project":"web")", R"("project":7)"),
        replaced(R"("account":"A",)", ""),
        replaced(R"("service":"mem.web")", R"("service":"mem.web","label":3)"),
        replaced(R"("service":"mem.web")", R"("service":"mem.web","generic":"eyJ")"),
        replaced(R"("service":"mem.web")", R"("service":"mem.web","generic":"e yJ=")"),
        replaced(R"("reason":"deleted")", R"("reason":"deleted","batch":1)"),
        replaced(R"("deletedAt":"2025-03-01T12:34:56Z")", R"("deletedAt":762525296)"),
    };
    for (const auto& text : cases)
        EXPECT_FALSE(TrashRecord::decode(toBytes(text))) << text;
    // The extra key sits in an otherwise good record, so this shows that unknown keys are ignored,
    // whatever type their value has.
    EXPECT_TRUE(TrashRecord::decode(toBytes(replaced(R"("kind")", R"("future":[1],"kind")"))));
}

TEST(TrashRecord_Json, ADateOutsideTheFourDigitYearsIsNotWritten) {
    TrashRecord record = fullRecord();
    // This date lies before year 1, the earliest that decode accepts, so encode throws instead of
    // writing a record that couldn't be read back.
    record.deletedAt = Date{TrashEntry::distantPast};
    EXPECT_THROW(record.encode(), std::invalid_argument);
}

TEST(TrashEntry_Init, UnreadableWithoutRecordAndFromTheRecordOtherwise) {
    RawAttributes bare{"mem-trash", "ID-1", "label", std::nullopt};
    EXPECT_EQ(TrashEntry::fromAttributes(bare), TrashEntry::unreadable("ID-1"));
    // Valid JSON isn't enough: an object without the required keys gives an unreadable entry, just
    // as missing bytes do. The entry keeps its id, so it can still be told apart from others.
    bare.generic = toBytes("{}");
    TrashEntry unreadable = TrashEntry::fromAttributes(bare);
    EXPECT_FALSE(unreadable.isReadable);
    EXPECT_EQ(unreadable.id, "ID-1");
    EXPECT_EQ(unreadable.project, "");
    EXPECT_EQ(unreadable.deletedAt, TrashEntry::distantPast);

    // Two accounts are involved: the trash item's own account, ID-2, becomes the entry's id, while
    // the account inside the record, API_KEY, is the one the item had before deletion.
    RawAttributes item{"mem-trash", "ID-2", "Orrindel Recently Deleted web API_KEY",
                       toBytes(fullRecord().encode())};
    TrashEntry entry = TrashEntry::fromAttributes(item);
    EXPECT_TRUE(entry.isReadable);
    EXPECT_EQ(entry.id, "ID-2");
    EXPECT_EQ(entry.original, (RawAttributes{"mem.web", "API_KEY", "Orrindel web API_KEY",
                                             toBytes(R"({"kind":"text"})")}));
    EXPECT_EQ(entry.batch, "B1");
    EXPECT_EQ(entry.reason, TrashEntry::Reason::projectDeleted);
}

TEST(TrashError_Message, ExactSentences) {
    EXPECT_EQ(TrashError::notVerified("A").message(),
              "Orrindel couldn't save a copy of A to Recently Deleted, so nothing was changed.");
    EXPECT_EQ(TrashError::changedMeanwhile("A").message(),
              "A changed on another computer while Orrindel was changing it. Nothing was deleted "
              "or overwritten. An extra older copy of A was kept in Recently Deleted, where you "
              "can remove it. Try again.");
    EXPECT_EQ(TrashError::restoreNotVerified("A", "web").message(),
              "A now exists in web, but Orrindel couldn't confirm it matches the copy in Recently "
              "Deleted, so that copy was kept. Check A in web before changing it.");
    EXPECT_EQ(TrashError::restoredButEntryKept("A", "web").message(),
              "A is back in web, but its copy couldn't be removed from Recently Deleted. You can "
              "remove it there with Delete Now.");
    // The name in the message, TOKEN_RESTORED, matches the first one that suggestedRestoreName
    // proposes, so the two suffixes must be changed together.
    EXPECT_EQ(TrashError::olderCantReplace("TOKEN").message(),
              "TOKEN was saved by an older Orrindel, so it can't replace the current value. Use "
              "Restore as TOKEN_RESTORED instead. Nothing was changed.");
    EXPECT_EQ(TrashError::projectRecordNotVerified("web").message(),
              "The project web is back, but Orrindel couldn't confirm its settings match the copy "
              "in Recently Deleted, so that copy was kept.");
    EXPECT_EQ(TrashError::entryGone("A").message(),
              "A is no longer in Recently Deleted. It may have been removed on another computer. "
              "Nothing was changed.");
    EXPECT_EQ(TrashError::projectSettingsDiffer("web").message(),
              "web has other settings now, so its older settings were kept in Recently Deleted. "
              "Nothing was changed.");
}

TEST(TrashError_Message, ProjectPartlyDeletedCountsSecrets) {
    // The first number is the count moved and chooses the noun: 1 secret, but 0 or 12 secrets. The
    // second counts those changed elsewhere, and at 0 its clause is left out. The reason brings
    // its own full stop.
    EXPECT_EQ(TrashError::projectPartlyDeleted("web", 1, 0, "Boom.").message(),
              "Orrindel moved 1 secret of web to Recently Deleted. The rest are still in the "
              "project. Reason: Boom.");
    EXPECT_EQ(TrashError::projectPartlyDeleted("web", 0, 1, "Boom.").message(),
              "Orrindel moved 0 secrets of web to Recently Deleted. The rest are still in the "
              "project, including 1 that changed on another computer. Reason: Boom.");
    EXPECT_EQ(TrashError::projectPartlyDeleted("web", 12, 3, "Boom.").message(),
              "Orrindel moved 12 secrets of web to Recently Deleted. The rest are still in the "
              "project, including 3 that changed on another computer. Reason: Boom.");
}

TEST(TrashError_Equality, SameCaseAndPayload) {
    EXPECT_EQ(TrashError::entryGone("A"), TrashError::entryGone("A"));
    EXPECT_NE(TrashError::entryGone("A"), TrashError::entryGone("B"));
    EXPECT_NE(TrashError::entryGone("A"), TrashError::notVerified("A"));
    // Only the second count differs, so equality must look at the numbers as well as the texts.
    EXPECT_NE(TrashError::projectPartlyDeleted("p", 1, 0, "r"),
              TrashError::projectPartlyDeleted("p", 1, 1, "r"));
}

TEST(SafeStore_SuggestedRestoreName, NumbersFromTwoUntilFree) {
    EXPECT_EQ(SafeStore::suggestedRestoreName("API_KEY", {}), "API_KEY_RESTORED");
    // The plain suffix counts as the first try, so numbering starts at 2. When RESTORED and
    // RESTORED_2 are both taken, the next try is RESTORED_3.
    EXPECT_EQ(SafeStore::suggestedRestoreName("API_KEY", {"API_KEY", "API_KEY_RESTORED"}),
              "API_KEY_RESTORED_2");
    EXPECT_EQ(
        SafeStore::suggestedRestoreName("API_KEY", {"API_KEY_RESTORED", "API_KEY_RESTORED_2"}),
        "API_KEY_RESTORED_3");
}

TEST(SafeStore_SameItem, KeptSettingsWithoutDetailsMatchAnyCurrentOnes) {
    const RawItem bare{"mem.web", "__project__", std::nullopt, {}, std::nullopt};
    RawItem kept = bare;
    kept.generic = toBytes("{}");
    RawItem other = kept;
    other.generic = toBytes(R"({"position":1})");
    EXPECT_TRUE(SafeStore::sameItem(bare, std::nullopt));
    // The kept item comes first and the current one second, and the order matters. A kept item
    // without generic bytes has nothing to compare, so it matches other settings or no item; one
    // with bytes needs the same bytes, which is why swapping the arguments fails below.
    EXPECT_TRUE(SafeStore::sameItem(bare, other));
    EXPECT_TRUE(SafeStore::sameItem(kept, kept));
    EXPECT_FALSE(SafeStore::sameItem(kept, other));
    EXPECT_FALSE(SafeStore::sameItem(kept, bare));
    EXPECT_FALSE(SafeStore::sameItem(kept, std::nullopt));
}

TEST(Uuid, RandomVersionFourUpperCase) {
    // The third group must start with the version digit 4, and the fourth with 8, 9, A or B, which
    // marks the variant.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::string a = randomUuid(), b = randomUuid();
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    EXPECT_NE(a, b);
    std::array<std::uint8_t, 16> zeros{};
    // uuidText sets the version and variant bits itself: with all bytes zero, the seventh becomes
    // 40 and the ninth 80. Its output therefore doesn't always show the bytes passed in.
    EXPECT_EQ(uuidText(zeros), "00000000-0000-4000-8000-000000000000");
}
