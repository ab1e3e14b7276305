#include "core/store/ProjectMetadata.h"
#include "core/store/SecretMetadata.h"
#include "core/store/StoreError.h"

#include <gtest/gtest.h>

using namespace orrindel;

TEST(SecretMetadata_Json, EmptyMetadataEncodesAsKindTextOnly) {
    EXPECT_EQ(encodeSecretMetadata(SecretMetadata{}), R"({"kind":"text"})");
}

TEST(SecretMetadata_Json, FileKindAloneDecodesWithEverythingElseAbsent) {
    auto m = decodeSecretMetadata(std::string_view(R"({"kind":"file"})"));
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, SecretMetadata{.kind = SecretKind::file});
}

TEST(SecretMetadata_Json, UnreadableObjects) {
    for (const char* text : {R"({"kind":"text","byteCount":"12"})", R"({})", R"({"kind":"blob"})",
                             R"({"kind":null})", R"({"kind":"text","tags":[1]})",
                             R"({"kind":"text","hideInAgentOutput":"yes"})", "not json", "[]"}) {
        EXPECT_FALSE(decodeSecretMetadata(std::string_view(text))) << text;
    }
}

TEST(SecretMetadata_Json, NullTagsAndUnknownKeysAreIgnored) {
    auto m = decodeSecretMetadata(std::string_view(R"({"kind":"text","tags":null,"future":1})"));
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, SecretMetadata{});
}

TEST(SecretMetadata_Json, RoundTripsEveryMemberWithSortedKeys) {
    SecretMetadata m{SecretKind::file, "id_rsa",   12,  "n", std::vector<std::string>{"a"}, 2.5,
                     Date{10},         Date{20.5}, true};
    auto text = encodeSecretMetadata(m);
    EXPECT_EQ(text, R"({"added":10.0,"byteCount":12,"filename":"id_rsa","hideInAgentOutput":true,)"
                    R"("kind":"file","modified":20.5,"note":"n","position":2.5,"tags":["a"]})");
    EXPECT_EQ(decodeSecretMetadata(std::string_view(text)), m);
}

TEST(ProjectMetadata_Json, EmptyIsAnEmptyObjectAndReadsBack) {
    EXPECT_EQ(encodeProjectMetadata(ProjectMetadata{}), "{}");
    EXPECT_EQ(decodeProjectMetadata(std::string_view("{}")), ProjectMetadata{});
}

TEST(ProjectMetadata_Json, SortNeedsBothMembersAndAKnownKey) {
    EXPECT_FALSE(decodeProjectMetadata(std::string_view(R"({"sort":{"key":"name"}})")));
    EXPECT_FALSE(
        decodeProjectMetadata(std::string_view(R"({"sort":{"key":"size","ascending":true}})")));
    auto m = decodeProjectMetadata(
        std::string_view(R"({"position":2000,"sort":{"key":"modified","ascending":false}})"));
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, (ProjectMetadata{2000.0, SecretSort{SecretSort::Key::modified, false}}));
}

TEST(StoreError_Message, ExactSentences) {
    EXPECT_EQ(StoreError::invalidName("9lives").message(), "\"9lives\" isn't a valid name.");
    EXPECT_EQ(StoreError::sharedIsProtected().message(),
              "The shared project can't be renamed or deleted.");
    EXPECT_NE(StoreError::secretExists("A"), StoreError::secretExists("B"));
    EXPECT_EQ(StoreError::sharedIsProtected(), StoreError::sharedIsProtected());
}
