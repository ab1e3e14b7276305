/*
 * Pins the JSON form of secret and project metadata, the sort setting, secret summaries and the
 * wording of store errors. Encoders are compared with exact strings, so key order and number
 * format are part of the contract. Decoders are checked through the optional they return: a value,
 * or nothing when the object is unreadable. Values written by an encoder are also read back and
 * compared whole, which ties the two directions together. The summary tests show how dates from
 * metadata and from the stored item are combined.
 */
#include "core/store/ProjectMetadata.h"
#include "core/store/SecretMetadata.h"
#include "core/store/SecretSummary.h"
#include "core/store/StoreError.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

using namespace orrindel;

TEST(SecretMetadata_Json, EmptyMetadataEncodesAsKindTextOnly) {
    EXPECT_EQ(encodeSecretMetadata(SecretMetadata{}), R"({"kind":"text"})");
}

TEST(SecretMetadata_Json, FileKindAloneDecodesWithEverythingElseAbsent) {
    auto m = decodeSecretMetadata(std::string_view(R"({"kind":"file"})"));
    ASSERT_TRUE(m);
    // Comparing the whole struct shows that no other member was filled in; a check of kind alone
    // would miss that.
    EXPECT_EQ(*m, SecretMetadata{.kind = SecretKind::file});
}

TEST(SecretMetadata_Json, UnreadableObjects) {
    // kind has no fallback when reading: a missing, null or unknown kind refuses the object,
    // although a default SecretMetadata has kind text.
    for (const char* text : {R"({"kind":"text","byteCount":"12"})", R"({})", R"({"kind":"blob"})",
                             R"({"kind":null})", R"({"kind":"text","tags":[1]})",
                             R"({"kind":"text","hideInAgentOutput":"yes"})", "not json", "[]"}) {
        EXPECT_FALSE(decodeSecretMetadata(std::string_view(text))) << text;
    }
}

TEST(SecretMetadata_Json, NullTagsAndUnknownKeysAreIgnored) {
    // The unknown key leaves no trace in the result, which equals the default value, so encoding
    // it again would drop future.
    auto m = decodeSecretMetadata(std::string_view(R"({"kind":"text","tags":null,"future":1})"));
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, SecretMetadata{});
}

TEST(SecretMetadata_Json, RoundTripsEveryMemberWithSortedKeys) {
    // The values are given by position, so this line depends on the member order of
    // SecretMetadata. Inserting or moving a member there means changing it here.
    SecretMetadata m{SecretKind::file, "id_rsa",   12,  "n", std::vector<std::string>{"a"}, 2.5,
                     Date{10},         Date{20.5}, true};
    auto text = encodeSecretMetadata(m);
    // Keys come out in alphabetical order, not in member order. Doubles keep a decimal point, so
    // Date{10} is written as 10.0, while the integer byteCount stays 12.
    EXPECT_EQ(text, R"({"added":10.0,"byteCount":12,"filename":"id_rsa","hideInAgentOutput":true,)"
                    R"("kind":"file","modified":20.5,"note":"n","position":2.5,"tags":["a"]})");
    EXPECT_EQ(decodeSecretMetadata(std::string_view(text)), m);
}

TEST(ProjectMetadata_Json, EmptyIsAnEmptyObjectAndReadsBack) {
    EXPECT_EQ(encodeProjectMetadata(ProjectMetadata{}), "{}");
    // An empty optional never equals a value, so this comparison also shows that decoding
    // succeeded.
    EXPECT_EQ(decodeProjectMetadata(std::string_view("{}")), ProjectMetadata{});
}

TEST(ProjectMetadata_Json, SortNeedsBothMembersAndAKnownKey) {
    // A sort without ascending refuses the whole object; the direction isn't filled in from the
    // standard order.
    EXPECT_FALSE(decodeProjectMetadata(std::string_view(R"({"sort":{"key":"name"}})")));
    EXPECT_FALSE(
        decodeProjectMetadata(std::string_view(R"({"sort":{"key":"size","ascending":true}})")));
    // position is written without a fraction here and still reads as the double 2000.0.
    auto m = decodeProjectMetadata(
        std::string_view(R"({"position":2000,"sort":{"key":"modified","ascending":false}})"));
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, (ProjectMetadata{2000.0, SecretSort{SecretSort::Key::modified, false}}));
}

TEST(StoreError_Message, ExactSentences) {
    EXPECT_EQ(StoreError::invalidName("9lives").message(), "\"9lives\" isn't a valid name.");
    EXPECT_EQ(StoreError::sharedIsProtected().message(),
              "The shared project can't be renamed or deleted.");
    // Equality takes the payload into account, not just which error it is.
    EXPECT_NE(StoreError::secretExists("A"), StoreError::secretExists("B"));
    EXPECT_EQ(StoreError::sharedIsProtected(), StoreError::sharedIsProtected());
}

namespace {

TEST(SecretMetadata_Json, DatesAreSecondsSince2001) {
    // The JSON number counts from Unix second 978307200, the start of 2001 in UTC. So 978307210.25
    // is written as 10.25, and a moment one and a half seconds before the start as -1.5. These
    // fractions are exact in binary, so the text can be compared without rounding.
    SecretMetadata m{.added = Date::fromUnix(978307200.0 + 10.25),
                     .modified = Date::fromUnix(978307200.0 - 1.5)};
    EXPECT_EQ(encodeSecretMetadata(m), R"({"added":10.25,"kind":"text","modified":-1.5})");
    auto read = decodeSecretMetadata(std::string_view(R"({"kind":"text","added":0})"));
    // The date is 0 seconds and must still count as present, so the check asks whether the
    // optional holds a value. Testing the number itself would confuse the first moment of 2001
    // with no date.
    ASSERT_TRUE(read && read->added);
    EXPECT_EQ(read->added->unixSeconds(), 978307200.0);
}

TEST(SecretMetadata_Json, AnyValueOfTheWrongTypeMakesTheObjectUnreadable) {
    // No value is converted or rounded to fit: byteCount takes neither 12.5 nor true. One bad list
    // element, as in ["a",null], spoils the object, and so does text after the closing brace.
    for (const char* text : {
             R"({"kind":1})",
             R"({"kind":"TEXT"})",
             R"({"kind":"text","filename":1})",
             R"({"kind":"text","note":true})",
             R"({"kind":"text","position":"1"})",
             R"({"kind":"text","added":"2020-01-01"})",
             R"({"kind":"text","modified":{}})",
             R"({"kind":"text","tags":"a"})",
             R"({"kind":"text","tags":["a",null]})",
             R"({"kind":"text","byteCount":12.5})",
             R"({"kind":"text","byteCount":true})",
             R"({"kind":"text","hideInAgentOutput":1})",
             R"({"kind":"text"} trailing)",
             R"(null)",
         }) {
        EXPECT_FALSE(decodeSecretMetadata(std::string_view(text))) << text;
    }
}

TEST(SecretMetadata_Json, NullMembersReadAsAbsent) {
    auto m = decodeSecretMetadata(std::string_view(
        R"({"kind":"file","filename":null,"byteCount":null,"note":null,"position":null,)"
        R"("added":null,"modified":null,"hideInAgentOutput":null})"));
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, SecretMetadata{.kind = SecretKind::file});
    // Without this check, a decoder that never read byteCount would pass the null case above.
    auto counted = decodeSecretMetadata(std::string_view(R"({"kind":"file","byteCount":12})"));
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->byteCount, 12);
}

TEST(SecretMetadata_Json, MetadataWithoutAJsonFormIsNotEncoded) {
    // The bytes FF and FE can't occur in UTF-8, so this note has no JSON string form.
    EXPECT_FALSE(tryEncodeSecretMetadata(SecretMetadata{.note = std::string("\xFF\xFE")}));
    // JSON has no literal for NaN or infinity. The try variants return nothing for them, so a
    // caller must check the result before storing it.
    EXPECT_FALSE(tryEncodeSecretMetadata(
        SecretMetadata{.position = std::numeric_limits<double>::quiet_NaN()}));
    EXPECT_FALSE(tryEncodeSecretMetadata(
        SecretMetadata{.added = Date{std::numeric_limits<double>::infinity()}}));
    EXPECT_EQ(tryEncodeSecretMetadata(SecretMetadata{}), R"({"kind":"text"})");
    EXPECT_FALSE(tryEncodeProjectMetadata(
        ProjectMetadata{.position = std::numeric_limits<double>::infinity()}));
    EXPECT_EQ(tryEncodeProjectMetadata(ProjectMetadata{}), "{}");
}

TEST(ProjectMetadata_Json, WritesPresentMembersAndReadsNullsAsAbsent) {
    ProjectMetadata m{2000.0, SecretSort{SecretSort::Key::modified, false}};
    EXPECT_EQ(decodeProjectMetadata(encodeProjectMetadata(m)), m);
    EXPECT_EQ(encodeProjectMetadata(m),
              R"({"position":2000.0,"sort":{"ascending":false,"key":"modified"}})");
    // A null sort differs from an incomplete one: null means no sort is set, while an object
    // lacking a member is refused.
    EXPECT_EQ(decodeProjectMetadata(std::string_view(R"({"position":null,"sort":null,"x":1})")),
              ProjectMetadata{});
    for (const char* text : {R"({"position":"1"})", R"({"sort":"name"})",
                             R"({"sort":{"key":"name","ascending":"yes"}})", "[]", "{"})
        EXPECT_FALSE(decodeProjectMetadata(std::string_view(text))) << text;
}

TEST(SecretSort, KeysAndStandard) {
    using K = SecretSort::Key;
    EXPECT_EQ(SecretSort::allKeys, (std::array<K, 4>{K::manual, K::name, K::added, K::modified}));
    // Passing each key through its text and back catches a key added to the list but missing from
    // either conversion.
    for (auto key : SecretSort::allKeys)
        EXPECT_EQ(sortKeyFromString(toString(key)), key);
    EXPECT_EQ(toString(K::modified), "modified");
    EXPECT_EQ(sortKeyFromString("Name"), std::nullopt);
    EXPECT_EQ(SecretSort::standard(), (SecretSort{K::name, true}));
    // Equal values must have equal hashes, or lookups in hashed containers fail. Unequal hashes
    // aren't demanded for unequal values, because collisions are allowed.
    EXPECT_EQ(std::hash<SecretSort>{}(SecretSort{K::added, false}),
              std::hash<SecretSort>{}(SecretSort{K::added, false}));
    EXPECT_NE((SecretSort{K::added, false}), (SecretSort{K::added, true}));
}

TEST(SecretKind, RawValues) {
    EXPECT_EQ(toString(SecretKind::text), "text");
    EXPECT_EQ(toString(SecretKind::file), "file");
    EXPECT_EQ(secretKindFromString("file"), SecretKind::file);
    EXPECT_EQ(secretKindFromString("File"), std::nullopt);
}

TEST(SecretSummary, MetadataDatesWinOverItemDates) {
    SecretMetadata dated{.added = Date{1}};
    // Each date is chosen on its own. added is 1 in the metadata, which beats the item's 5;
    // modified is absent there, so the item's 6 is used.
    auto s = SecretSummary::make("p", "A", dated, Date{5}, Date{6}, true);
    EXPECT_EQ(s.added, Date{1});
    EXPECT_EQ(s.modified, Date{6}) << "no metadata date: the item's";
    EXPECT_TRUE(s.isReadOnly);
    auto undated = SecretSummary::make("p", "A", {}, std::nullopt, std::nullopt, false);
    EXPECT_EQ(undated.added, std::nullopt);
    EXPECT_EQ(undated.modified, std::nullopt);
    EXPECT_TRUE(undated.tags().empty());
}

TEST(SecretSummary, FromASecretTakesOnlyMetadataDates) {
    Secret secret{"shared", "API_KEY", toBytes("v"),
                  SecretMetadata{.tags = std::vector<std::string>{"x"}, .modified = Date{9}}};
    EXPECT_EQ(secret.id(), "shared/API_KEY");
    auto s = SecretSummary::from(secret);
    EXPECT_EQ(s.id(), "shared/API_KEY");
    // A Secret carries no item dates to fall back on, so a date missing from its metadata stays
    // missing.
    EXPECT_EQ(s.added, std::nullopt);
    EXPECT_EQ(s.modified, Date{9});
    EXPECT_FALSE(s.isReadOnly);
    EXPECT_EQ(s.tags(), std::vector<std::string>{"x"});
}

TEST(StoreError_Message, EveryCaseHasItsSentence) {
    struct Case {
        StoreError error;
        const char* message;
    };
    const Case cases[] = {
        {StoreError::projectExists("p"), "A project named p already exists."},
        {StoreError::projectNotFound("p"), "There is no project named p."},
        {StoreError::secretExists("A"), "A already exists in this project."},
        {StoreError::secretNotFound("A"),
         "A no longer exists. It may have been deleted on another computer."},
        {StoreError::invalidName("a b"), "\"a b\" isn't a valid name."},
        {StoreError::unavailable("no service"), "The keyring isn't available (no service)."},
        {StoreError::unreadableMetadata("A"),
         "A's details couldn't be read, so Orrindel won't change it. It may have been saved by a "
         "newer version of Orrindel."},
        {StoreError::projectSettingsChanged("p"),
         "The settings of p were changed on another computer at the same moment, so yours "
         "weren't saved. Try again."},
        {StoreError::sharedIsProtected(), "The shared project can't be renamed or deleted."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.message(), c.message);
        // what() gives a C string, so the characters are compared here, not the pointers.
        EXPECT_STREQ(c.error.what(), c.message);
    }
    // Both carry the payload p, so only the kind of error can make them differ.
    EXPECT_NE(StoreError::projectExists("p"), StoreError::projectNotFound("p"));
}

} // namespace

namespace {

TEST(SecretMetadata_Json, DeeplyNestedInputIsRefusedWithoutHarm) {
    // A parser or destructor that recurses once per level could run out of stack at this depth, so
    // both inputs must be handled without that. Under tags the nesting is refused, because an
    // array is not a string.
    const std::size_t depth = 50000;
    std::string text =
        R"({"kind":"text","tags":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
    EXPECT_FALSE(decodeSecretMetadata(std::string_view(text)));
    // The same nesting under an unknown key is valid JSON and is ignored like other unknown keys,
    // so the rest of the object still reads.
    std::string unknown =
        R"({"kind":"text","future":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
    EXPECT_EQ(decodeSecretMetadata(std::string_view(unknown)), SecretMetadata{});
}

} // namespace
